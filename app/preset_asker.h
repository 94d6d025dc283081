// What the Presets menu asks of the user beyond a message: the name to save the steps under,
// and which preset to delete. The window asks with input dialogs; tests give answers of
// their own.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace varnholt {

class PresetAsker {
public:
    virtual ~PresetAsker() = default;
    // The name typed, or nothing when the user cancels.
    virtual std::optional<std::string> askName(const std::string& title,
                                               const std::string& prompt) = 0;
    // One of `names`, or nothing when the user cancels.
    virtual std::optional<std::string> choose(const std::string& title, const std::string& prompt,
                                              const std::vector<std::string>& names) = 0;
};

class DialogPresetAsker : public PresetAsker {
public:
    explicit DialogPresetAsker(QWidget* parent) : m_parent(parent) {}

    std::optional<std::string> askName(const std::string& title,
                                       const std::string& prompt) override;
    std::optional<std::string> choose(const std::string& title, const std::string& prompt,
                                      const std::vector<std::string>& names) override;

private:
    QWidget* m_parent;
};

} // namespace varnholt
