// What a step of a run does, as the file services tell it and the journal records it.
#pragma once

namespace varnholt {

enum class StepKind {
    Move,     // from -> to, the same file when the rename could be done
    Copy,     // a new file at to with from's content
    MoveLink, // a symbolic link at from whose file was copied to to, the link removed
    Remove,   // from removed (a duplicate the run made)
    Keep      // from, about to be replaced, kept in the trash as to (with its info file)
};

} // namespace varnholt
