// A real main window on a temporary directory, with a scripted prompter, a volume list
// the test controls and an ender that only records that it was asked; its controls are
// found by their objectNames, as assistive technology finds them.
#pragma once

#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>

#include "app/application_ender.h"
#include "app/frm_main.h"
#include "app/preset_asker.h"
#include "support/fake_volumes.h"
#include "support/scripted_prompter.h"
#include "support/test_dir.h"
#include "widgets/dir_list_box.h"
#include "widgets/drive_list_box.h"
#include "widgets/file_list_box.h"
#include "widgets/volume_provider.h"

namespace varnholt::test {

inline QStringList strings(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

class RecordingEnder : public ApplicationEnder {
public:
    void endProgram() override { ++calls; }
    int calls = 0;
};

// Answers what the Presets menu asks with the names and choices a test lined up, in order,
// and cancels once they run out.
class ScriptedPresetAsker : public PresetAsker {
public:
    std::optional<std::string> askName(const std::string&, const std::string&) override
    {
        return next(names);
    }
    std::optional<std::string> choose(const std::string&, const std::string&,
                                      const std::vector<std::string>& offered) override
    {
        this->offered = offered;
        return next(choices);
    }

    std::deque<std::string> names;
    std::deque<std::string> choices;
    std::vector<std::string> offered; // the presets the last choice offered

private:
    static std::optional<std::string> next(std::deque<std::string>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        std::string answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

inline std::shared_ptr<FakeVolumes> rootVolumeOnly()
{
    auto volumes = std::make_shared<FakeVolumes>();
    volumes->list = {{"/", QStringLiteral("root")}};
    return volumes;
}

// The window's child with this objectName; a name the window does not hold ends the test
// program, since every check after it would be meaningless.
template <typename Control> Control* control(const QObject& window, const char* name)
{
    auto* found = window.findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("the window has no %s", name);
    return found;
}

// The window's controls by objectName.
struct WindowControls {
    explicit WindowControls(const QObject& w)
        : DriveSource(control<DriveListBox>(w, "DriveSource")),
          DirSource(control<DirListBox>(w, "DirSource")),
          FileSource(control<FileListBox>(w, "FileSource")),
          lblSourceTotal(control<QLabel>(w, "lblSourceTotal")),
          lblSourceSelected(control<QLabel>(w, "lblSourceSelected")),
          cmdSelectAll(control<QPushButton>(w, "cmdSelectAll")),
          DriveTarget(control<DriveListBox>(w, "DriveTarget")),
          DirTarget(control<DirListBox>(w, "DirTarget")),
          FileTarget(control<FileListBox>(w, "FileTarget")),
          lblTargetTotal(control<QLabel>(w, "lblTargetTotal")),
          lblTargetSelected(control<QLabel>(w, "lblTargetSelected")),
          cmdDirectoryMatch(control<QPushButton>(w, "cmdDirectoryMatch")),
          optLenPrefix(control<QRadioButton>(w, "optLenPrefix")),
          optCharAdd(control<QRadioButton>(w, "optCharAdd")),
          optCharSub(control<QRadioButton>(w, "optCharSub")),
          optSequential(control<QRadioButton>(w, "optSequential")),
          lblSearchPattern(control<QLabel>(w, "lblSearchPattern")),
          txtSearchPattern(control<QLineEdit>(w, "txtSearchPattern")),
          lblPrefixSize(control<QLabel>(w, "lblPrefixSize")),
          txtPrefixSize(control<QLineEdit>(w, "txtPrefixSize")),
          lblReplacementPrefix(control<QLabel>(w, "lblReplacementPrefix")),
          txtReplacementPrefix(control<QLineEdit>(w, "txtReplacementPrefix")),
          lblFileLength(control<QLabel>(w, "lblFileLength")),
          txtFileLength(control<QLineEdit>(w, "txtFileLength")),
          lblFillChar(control<QLabel>(w, "lblFillChar")),
          txtFillChar(control<QLineEdit>(w, "txtFillChar")),
          lblSeqPrefix(control<QLabel>(w, "lblSeqPrefix")),
          txtSequentialPrefix(control<QLineEdit>(w, "txtSequentialPrefix")),
          lblSeqStart(control<QLabel>(w, "lblSeqStart")),
          txtSequentialStart(control<QLineEdit>(w, "txtSequentialStart")),
          lblSeqSuffix(control<QLabel>(w, "lblSeqSuffix")),
          txtSequentialSuffix(control<QLineEdit>(w, "txtSequentialSuffix")),
          chkDelete(control<QCheckBox>(w, "chkDelete")),
          chkOverwrite(control<QCheckBox>(w, "chkOverwrite")),
          chkFixedPrefix(control<QCheckBox>(w, "chkFixedPrefix")),
          chkFileLength(control<QCheckBox>(w, "chkFileLength")),
          lblWorking(control<QLabel>(w, "lblWorking")),
          cmdLenPrefix(control<QPushButton>(w, "cmdLenPrefix")),
          cmdCharAdd(control<QPushButton>(w, "cmdCharAdd")),
          cmdCharSub(control<QPushButton>(w, "cmdCharSub")),
          cmdSequentialStart(control<QPushButton>(w, "cmdSequentialStart")),
          cmdExit(control<QPushButton>(w, "cmdExit")), mnuHelp(control<QMenu>(w, "mnuHelp")),
          optReplace(control<QRadioButton>(w, "optReplace")),
          optCase(control<QRadioButton>(w, "optCase")),
          optTemplate(control<QRadioButton>(w, "optTemplate")),
          lblFind(control<QLabel>(w, "lblFind")), txtFind(control<QLineEdit>(w, "txtFind")),
          lblReplaceWith(control<QLabel>(w, "lblReplaceWith")),
          txtReplaceWith(control<QLineEdit>(w, "txtReplaceWith")),
          chkRegex(control<QCheckBox>(w, "chkRegex")),
          chkIgnoreCase(control<QCheckBox>(w, "chkIgnoreCase")),
          chkFirstMatch(control<QCheckBox>(w, "chkFirstMatch")),
          chkWholeName(control<QCheckBox>(w, "chkWholeName")),
          cmdReplace(control<QPushButton>(w, "cmdReplace")),
          lblCaseTo(control<QLabel>(w, "lblCaseTo")), cboCaseTo(control<QComboBox>(w, "cboCaseTo")),
          lblCasePart(control<QLabel>(w, "lblCasePart")),
          cboCasePart(control<QComboBox>(w, "cboCasePart")),
          cmdCase(control<QPushButton>(w, "cmdCase")),
          lblTemplate(control<QLabel>(w, "lblTemplate")),
          txtTemplate(control<QLineEdit>(w, "txtTemplate")),
          lblCounterStart(control<QLabel>(w, "lblCounterStart")),
          txtCounterStart(control<QLineEdit>(w, "txtCounterStart")),
          lblCounterStep(control<QLabel>(w, "lblCounterStep")),
          txtCounterStep(control<QLineEdit>(w, "txtCounterStep")),
          chkFallbackModified(control<QCheckBox>(w, "chkFallbackModified")),
          cmdTemplate(control<QPushButton>(w, "cmdTemplate")),
          lblSteps(control<QLabel>(w, "lblSteps")), lstSteps(control<QListWidget>(w, "lstSteps")),
          cmdAddStep(control<QPushButton>(w, "cmdAddStep")),
          cmdRemoveStep(control<QPushButton>(w, "cmdRemoveStep")),
          cmdMoveStepUp(control<QPushButton>(w, "cmdMoveStepUp")),
          cmdMoveStepDown(control<QPushButton>(w, "cmdMoveStepDown")),
          lblStepCount(control<QLabel>(w, "lblStepCount"))
    {
    }

    DriveListBox* DriveSource;
    DirListBox* DirSource;
    FileListBox* FileSource;
    QLabel* lblSourceTotal;
    QLabel* lblSourceSelected;
    QPushButton* cmdSelectAll;
    DriveListBox* DriveTarget;
    DirListBox* DirTarget;
    FileListBox* FileTarget;
    QLabel* lblTargetTotal;
    QLabel* lblTargetSelected;
    QPushButton* cmdDirectoryMatch;
    QRadioButton* optLenPrefix;
    QRadioButton* optCharAdd;
    QRadioButton* optCharSub;
    QRadioButton* optSequential;
    QLabel* lblSearchPattern;
    QLineEdit* txtSearchPattern;
    QLabel* lblPrefixSize;
    QLineEdit* txtPrefixSize;
    QLabel* lblReplacementPrefix;
    QLineEdit* txtReplacementPrefix;
    QLabel* lblFileLength;
    QLineEdit* txtFileLength;
    QLabel* lblFillChar;
    QLineEdit* txtFillChar;
    QLabel* lblSeqPrefix;
    QLineEdit* txtSequentialPrefix;
    QLabel* lblSeqStart;
    QLineEdit* txtSequentialStart;
    QLabel* lblSeqSuffix;
    QLineEdit* txtSequentialSuffix;
    QCheckBox* chkDelete;
    QCheckBox* chkOverwrite;
    QCheckBox* chkFixedPrefix;
    QCheckBox* chkFileLength;
    QLabel* lblWorking;
    QPushButton* cmdLenPrefix;
    QPushButton* cmdCharAdd;
    QPushButton* cmdCharSub;
    QPushButton* cmdSequentialStart;
    QPushButton* cmdExit;
    QMenu* mnuHelp;
    // The modes after the first four.
    QRadioButton* optReplace;
    QRadioButton* optCase;
    QRadioButton* optTemplate;
    QLabel* lblFind;
    QLineEdit* txtFind;
    QLabel* lblReplaceWith;
    QLineEdit* txtReplaceWith;
    QCheckBox* chkRegex;
    QCheckBox* chkIgnoreCase;
    QCheckBox* chkFirstMatch;
    QCheckBox* chkWholeName;
    QPushButton* cmdReplace;
    QLabel* lblCaseTo;
    QComboBox* cboCaseTo;
    QLabel* lblCasePart;
    QComboBox* cboCasePart;
    QPushButton* cmdCase;
    QLabel* lblTemplate;
    QLineEdit* txtTemplate;
    QLabel* lblCounterStart;
    QLineEdit* txtCounterStart;
    QLabel* lblCounterStep;
    QLineEdit* txtCounterStep;
    QCheckBox* chkFallbackModified;
    QPushButton* cmdTemplate;
    // The steps list below the first client area.
    QLabel* lblSteps;
    QListWidget* lstSteps;
    QPushButton* cmdAddStep;
    QPushButton* cmdRemoveStep;
    QPushButton* cmdMoveStepUp;
    QPushButton* cmdMoveStepDown;
    QLabel* lblStepCount;
};

// Every message a test lined up came and no other: else the test fails here, with the first
// surprise.
#define VERIFY_PROMPTS(prompter)                                                                   \
    QVERIFY2((prompter).satisfied(), (prompter).surprises().empty()                                \
                                         ? "a prompt did not come"                                 \
                                         : (prompter).surprises().front().c_str())

// Where Tab leaves `order`, passing over the controls not in it and those that take no
// focus: "FROM -> TO", or empty where it keeps to the order.
inline QString tabOrderBreak(const QList<QWidget*>& order)
{
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus || !order.contains(next))
            next = next->nextInFocusChain();
        if (next != order[i + 1])
            return order[i]->objectName() + QStringLiteral(" -> ") + next->objectName();
    }
    return {};
}

// Gives a mode field a value as the user would: a text typed, a choice by its value on the
// command line ("upper"), a tick box ticked by "1".
inline void setField(QWidget* field, const QString& value)
{
    if (auto* text = qobject_cast<QLineEdit*>(field)) {
        text->setText(value);
    } else if (auto* choices = qobject_cast<QComboBox*>(field)) {
        const int choice = choices->findData(value);
        if (choice < 0)
            qFatal("%s has no choice %s", qPrintable(field->objectName()), qPrintable(value));
        choices->setCurrentIndex(choice);
    } else if (auto* tick = qobject_cast<QCheckBox*>(field)) {
        tick->setChecked(value == QLatin1String("1"));
    } else {
        qFatal("%s is no mode field", qPrintable(field->objectName()));
    }
}

// Appends a step with "Add Step", which copies what the mode controls hold and selects the
// new step, then makes it the mode given with those field values, as the user would.
inline void addStep(const WindowControls& ui, QRadioButton* mode,
                    std::initializer_list<std::pair<QWidget*, const char*>> fields)
{
    ui.cmdAddStep->click();
    mode->click();
    for (const auto& [field, value] : fields)
        setField(field, QString::fromUtf8(value));
}

inline std::unique_ptr<FrmMain> windowIn(const std::filesystem::path& start,
                                         FrmMainServices services)
{
    QDir::setCurrent(QString::fromStdString(start.string()));
    return std::make_unique<FrmMain>(std::move(services));
}

// Makes the window with the process's current directory set to start.
struct WindowFixture {
    explicit WindowFixture(const std::filesystem::path& start)
        : window(
              windowIn(start, FrmMainServices{&prompter, nullptr, &ender, volumes, &presetAsker})),
          ui(*window)
    {
    }
    ~WindowFixture() { QDir::setCurrent(QDir::tempPath()); }

    ScriptedPrompter prompter;
    RecordingEnder ender;
    ScriptedPresetAsker presetAsker;
    std::shared_ptr<FakeVolumes> volumes = rootVolumeOnly();
    std::unique_ptr<FrmMain> window;
    const WindowControls ui;
};

} // namespace varnholt::test
