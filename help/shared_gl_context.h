// The OpenGL context that the web engine shares its pictures with the window through. The
// toolkit would make it with the application object, and making it loads the system's
// OpenGL driver: with a software renderer tens of megabytes of code, at every start,
// although only the help pages need it. The program sets the context up unmade before the
// application object exists, where the toolkit looks for one, and makes it when help is
// first opened.
#pragma once

namespace varnholt {

// Before the application object: asks for contexts that share, and sets up the shared one
// without making it yet.
void deferSharedOpenGLContext();
// Makes the shared context set up by deferSharedOpenGLContext, on the primary screen, the
// first time it is called; after that, or when the toolkit made its own, it does nothing.
void makeSharedOpenGLContext();

} // namespace varnholt
