// The menu bar: every item with its command name, caption and shortcut; what
// the items send; the file commands through the real dialogs; recent files.

#include <filesystem>
#include <vector>

#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>

#include "app/Layerwindow.h"
#include "app/Menus.h"
#include "app/Recentfiles.h"
#include "archive/Vemodocumentfile.h"
#include "settings/Settings.h"
#include "tests/app/Guifixture.h"

namespace {

using app::TRecentFiles;

// The first two tests work on a bare TRecentFiles list. The others start the main window, fetch
// its actions by command name, trigger them, and then read the outcome from the document, the undo
// history, the window title or the settings file. A command that opens a modal window does not
// return until that window closes, so its replies are queued in a TModalAnswers before the
// trigger, one object per block. For edit commands a probe takes the place of the context's
// current state, so that a command is seen arriving without changing the board.
std::vector<std::string> Names(const TRecentFiles& list) {
    return list.Names();
}

TEST(RecentFilesTest, KeepsTheFourLastMostRecentFirst) {
    TRecentFiles list;
    // Five names for four places: "/b/1.vbf", the oldest, falls off the end.
    for (const char* name : {"/b/1.vbf", "/b/2.vbf", "/b/3.vbf", "/b/4.vbf", "/b/5.vbf"}) list.Add(name);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"/b/5.vbf", "/b/4.vbf", "/b/3.vbf", "/b/2.vbf"}));
    // The third again: to the front, the others in their order.
    list.Add("/b/3.vbf");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"/b/3.vbf", "/b/5.vbf", "/b/4.vbf", "/b/2.vbf"}));
    // An empty name must not take a place, and adding the name already in front must neither
    // double it nor push another one out.
    list.Add("");
    list.Add("/b/3.vbf");
    EXPECT_EQ(Names(list).size(), 4u);
    EXPECT_EQ(Names(list).front(), "/b/3.vbf");
    // Names compare exactly.
    list.Add("/B/3.vbf");
    // The capital B makes this a new name and not a move to the front, so it counts as a fifth and
    // "/b/2.vbf", the last, drops out.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"/B/3.vbf", "/b/3.vbf", "/b/5.vbf", "/b/4.vbf"}));
}

// Gaps close up on loading: File0 is empty and File2 is absent, so File1 becomes the first name
// and File3 the second. Saving then numbers them afresh from File0.
TEST(RecentFilesTest, ReadsTheNonEmptyKeysInOrderAndWritesAllFour) {
    settings::TIniFile ini =
        settings::TIniFile::Parse("[RecentFiles]\nFile0=\nFile1=/x/one.vbf\nFile3=/x/three.vbf\n");
    TRecentFiles list;
    list.Load(ini);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"/x/one.vbf", "/x/three.vbf"}));
    settings::TIniFile out;
    list.Save(out);
    EXPECT_EQ(out.ReadString("RecentFiles", "File0", "?"), "/x/one.vbf");
    EXPECT_EQ(out.ReadString("RecentFiles", "File1", "?"), "/x/three.vbf");
    // The default "?" tells a key written as empty from a key that is missing. Unused places must
    // be written too, or names from a longer list saved earlier would stay in the file.
    EXPECT_EQ(out.ReadString("RecentFiles", "File2", "?"), "");
    EXPECT_EQ(out.ReadString("RecentFiles", "File3", "?"), "");
}

// Records the commands that reach it.
class TCommandProbe : public TVemoEventState {
public:
    using TVemoEventState::TVemoEventState;
    // Returning itself keeps the probe current, so one probe can receive a whole series of
    // commands. The base class is not called, so nothing is edited.
    TVemoEventState* Command(TEditCommand code) override {
        codes.push_back(code);
        return this;
    }
    // In order of arrival. The tests compare the whole list, so a command sent twice fails just as
    // a missing one does.
    std::vector<int> codes;
};

// Adds nothing to GuiTest but a suite name of its own.
class MenusTest : public GuiTest {};

TEST_F(MenusTest, EveryItemHasItsCommandNameCaptionAndShortcut) {
    auto form = Start();
    struct Item {
        const char* command;
        const char* caption;
        const char* keys;
    };
    struct Menu {
        const char* command;
        const char* caption;
        std::vector<Item> items;
    };
    // Import and export appear twice: as items of the file menu, and as menus of their own whose
    // title is the same caption. The four recent items have no caption, as the list is empty at
    // this point.
    const std::vector<Menu> expected = {
        {"file",
         "ファイル",
         {{"new", "新規作成", "Ctrl+N"},
          {"open", "開く", "Ctrl+O"},
          {"write", "上書き保存", "Ctrl+S"},
          {"save", "名前を付けて保存", "Ctrl+Shift+S"},
          {"hline", "", ""},
          {"import", "インポート", ""},
          {"export", "エクスポート", ""},
          {"hline", "", ""},
          {"print", "印刷", "Ctrl+P"},
          {"hline", "", ""},
          {"recent", "", ""},
          {"recent", "", ""},
          {"recent", "", ""},
          {"recent", "", ""},
          {"hline", "", ""},
          {"close", "閉じる", ""}}},
        {"import",
         "インポート",
         {{"import_vemo", "VEMOファイル", ""},
          {"import_gerber", "ガーバ / ドリルファイル", ""},
          {"import_back", "背景画像", ""}}},
        {"export",
         "エクスポート",
         {{"export_gerber", "ガーバファイル", ""},
          {"export_bitmap", "ビットマップ", ""},
          {"export_emf", "EMF", ""}}},
        {"edit",
         "編集",
         {{"undo", "取り消し", "Ctrl+Z"},
          {"redo", "やり直し", "Ctrl+Y"},
          {"hline", "", ""},
          {"cut", "切り取り", "Ctrl+X"},
          {"copy", "コピー", "Ctrl+C"},
          {"paste", "貼り付け", "Ctrl+V"},
          {"delete", "削除", "Del"}}},
        {"view",
         "表示",
         {{"fit", "全体を表示", "Home"}, {"zoom_in", "拡大", "+"}, {"zoom_out", "縮小", "-"}}},
        {"object",
         "オブジェクト",
         {{"swap_layer", "レイヤー置換", ""},
          {"reverse_points", "コントロールポイントの逆転", ""},
          {"graph_tool", "グラフツール", ""},
          {"hline", "", ""},
          {"design_check", "デザインルールチェック", ""}}},
        {"window", "ウインドウ", {{"style", "スタイル", ""}, {"layer", "レイヤー", ""}}},
        {"help", "ヘルプ", {{"version", "バージョン情報", ""}}},
    };
    // The bar: six menus in order.
    const QList<QAction*> bar = form->menuBar()->actions();
    // Only six of the eight menus in the table sit on the bar; import and export hang inside the
    // file menu.
    const char* top[] = {"file", "edit", "view", "object", "window", "help"};
    ASSERT_EQ(bar.size(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bar[i]->objectName().toStdString(), top[i]);

    for (const Menu& m : expected) {
        QMenu* menu = form->Menus().Menu(m.command);
        ASSERT_NE(menu, nullptr) << m.command;
        EXPECT_EQ(menu->title().toStdString(), m.caption);
        const QList<QAction*> actions = menu->actions();
        // The count must match before the loop, which walks the table and the actions by the same
        // index.
        ASSERT_EQ(actions.size(), qsizetype(m.items.size())) << m.command;
        for (std::size_t i = 0; i < m.items.size(); ++i) {
            const Item& item = m.items[i];
            QAction* a = actions[qsizetype(i)];
            EXPECT_EQ(a->objectName().toStdString(), item.command) << m.command << " " << i;
            // A separator has only its name to check; it carries no caption or shortcut.
            if (a->isSeparator()) {
                EXPECT_STREQ(item.command, "hline");
                continue;
            }
            EXPECT_EQ(a->text().toStdString(), item.caption) << item.command;
            // An empty text gives an empty key sequence, so items without a shortcut are checked
            // to have none.
            EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(item.keys))) << item.command;
        }
    }
    // The recent items are hidden until there are recent files.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(form->Menus().RecentAction(i)->isVisible());
}

TEST_F(MenusTest, OutputItemsShowTheirWindowsOnTheOpenDocument) {
    auto form = Start();
    // Each shows its own window modally; closing it changes nothing.
    const struct {
        const char* command;
        const char* window;
    } rows[] = {{"print", "TPrintForm"},
                {"export_gerber", "TGerberForm"},
                {"export_bitmap", "TExportBmpForm"},
                {"export_emf", "TExportEmfForm"},
                {"graph_tool", "TGraphToolForm"}};
    for (const auto& row : rows) {
        QAction* action = form->Menus().Action(row.command);
        ASSERT_NE(action, nullptr) << row.command;
        EXPECT_TRUE(action->isEnabled()) << row.command;
        TModalAnswers answers;
        // Starts empty for each row, so a command that opens no window fails here instead of
        // passing on the name left by the row before.
        std::string shown;
        answers.Then([&](QWidget* w) {
            shown = w->metaObject()->className();
            // Ends the modal window, which lets the trigger below return.
            static_cast<QDialog*>(w)->reject();
        });
        action->trigger();
        // Qt's class name includes the namespace, hence the prefix.
        EXPECT_EQ(shown, std::string("app::") + row.window) << row.command;
    }
    EXPECT_FALSE(form->Context()->History().IsModified());

    // The legacy import: the file first, then the mapping; OK adds one group as one step.
    const std::string legacy = std::string(ZELKO_TEST_DATA) + "/import/sample.vem";
    TVemoEventContext& context = *form->Context();
    // Counts are taken first and compared as differences, so the test does not depend on what the
    // starting document holds.
    const int objects = context.RootObject().GetChildCount();
    const std::size_t steps = context.History().Count();
    {
        TModalAnswers answers;
        answers.File("");  // cancelled: nothing
        form->Menus().Action("import_vemo")->trigger();
        // One answer means that the mapping dialog did not open after the cancelled file dialog.
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_EQ(context.RootObject().GetChildCount(), objects);
    {
        TModalAnswers answers;
        answers.File(legacy).Then([](QWidget* w) {
            auto* dialog = qobject_cast<QDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "VEMOファイルのインポート");
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            // Clicking the real button, rather than accepting the dialog from here, runs whatever
            // the dialog ties to OK.
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        form->Menus().Action("import_vemo")->trigger();
        EXPECT_EQ(answers.Answered(), 2);
    }
    // One more child however many objects the file holds, and one more step, so a single undo
    // takes the import back.
    EXPECT_EQ(context.RootObject().GetChildCount(), objects + 1);
    EXPECT_EQ(context.History().Count(), steps + 1);
    EXPECT_TRUE(context.History().IsModified());
    // Would fail if the import added layers and the layer window were not brought up to date.
    EXPECT_EQ(form->LayerWindow().RowCount(), context.Document().GetLayerList().Count());
}

TEST_F(MenusTest, EditAndObjectItemsSendTheirCommandToTheCurrentState) {
    auto form = Start();
    TCommandProbe probe(*form->Context());  // current until the end, when the select tool takes over
    form->activateWindow();
    // Qt delivers shortcuts only to the active window, so the key presses further down depend on
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Context()->ChangeState(&probe);
    const struct {
        const char* command;
        int code;
    } rows[] = {{"undo", ecUndo},
                {"redo", ecRedo},
                {"cut", ecCut},
                {"copy", ecCopy},
                {"paste", ecPaste},
                {"delete", ecDelete},
                {"reverse_points", ecReversePoints}};
    for (const auto& row : rows) {
        probe.codes.clear();
        // Triggering a disabled action does nothing, so the exact match below also shows that the
        // item was enabled.
        form->Menus().Action(row.command)->trigger();
        EXPECT_EQ(probe.codes, std::vector<int>{row.code}) << row.command;
    }
    // The keyboard: Delete alone deletes, Ctrl+Delete does not; Ctrl+Z undoes.
    probe.codes.clear();
    QTest::keyClick(form->Design(), Qt::Key_Delete);
    EXPECT_EQ(probe.codes, std::vector<int>{ecDelete});
    probe.codes.clear();
    QTest::keyClick(form->Design(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(probe.codes.empty());
    // No clearing is needed before this key, as the list was just found empty.
    QTest::keyClick(form->Design(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(probe.codes, std::vector<int>{ecUndo});
    // The probe is declared after the form and so is destroyed before it. The context must have
    // left it by then, or it would hold a dead state while the window closes.
    form->Context()->ChangeState(form->Context()->StateBank().Get<TVemoSelectState>(nullptr));
}

TEST_F(MenusTest, OpenedFilesFillTheRecentListAndItsItemsOpenThem) {
    std::vector<std::string> boards;
    for (int i = 1; i <= 5; ++i) {
        TVemoDocument doc;
        // Widths of 100 to 500 tell the boards apart: a width of 300 later proves that board3 is
        // the open one.
        doc.SetAreaSize(100 * i, 100);
        boards.push_back(Path("board" + std::to_string(i) + ".vbf"));
        std::string error;
        ASSERT_TRUE(WriteDocumentFile(doc, boards.back(), error)) << error;
    }
    auto form = Start();
    app::TVemoMenus& menus = form->Menus();
    for (const std::string& board : boards) {
        TModalAnswers answers;
        answers.File(board);
        menus.Action("open")->trigger();
        EXPECT_TRUE(answers.Done());
        // "[*]" is Qt's placeholder for the modified mark, and windowTitle() returns it
        // unreplaced.
        EXPECT_EQ(form->windowTitle().toStdString(), board + "[*]");
    }
    // Captions of the visible items only, top to bottom.
    const auto shown = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < 4; ++i)
            if (menus.RecentAction(i)->isVisible())
                texts.push_back(menus.RecentAction(i)->text().toStdString());
        return texts;
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"board5.vbf", "board4.vbf", "board3.vbf", "board2.vbf"}));
    // The caption shows the bare file name, the tool tip the full path. Items count from the
    // newest and boards from the oldest; both reach board3 at index 2.
    EXPECT_EQ(menus.RecentAction(2)->toolTip().toStdString(), boards[2]);

    // The third item opens board3 and moves it to the front.
    menus.RecentAction(2)->trigger();
    EXPECT_EQ(form->Context()->Document().GetAreaWidth(), 300);
    EXPECT_EQ(shown(), (std::vector<std::string>{"board3.vbf", "board5.vbf", "board4.vbf", "board2.vbf"}));
    // Kept in the settings file at once, and read by the next window.
    const settings::TIniFile ini = settings::ReadSettingsFile(settingsPath);
    EXPECT_EQ(ini.ReadString("RecentFiles", "File0", ""), boards[2]);
    // The order is now 3, 5, 4, 2, so the last key holds board2, which is boards[1].
    EXPECT_EQ(ini.ReadString("RecentFiles", "File3", ""), boards[1]);
    // The first window is gone before the second starts, so the list can only come from the
    // settings file.
    form.reset();
    auto again = Start();
    EXPECT_EQ(again->Menus().RecentAction(0)->text().toStdString(), "board3.vbf");
    EXPECT_TRUE(again->Menus().RecentAction(3)->isVisible());
}

TEST_F(MenusTest, SavingThroughTheDialogAddsTheExtensionAndCancelChangesNothing) {
    auto form = Start();
    TVemoEventContext& context = *form->Context();
    EXPECT_EQ(form->windowTitle(), "zelko[*]");
    // Records a step without drawing anything, which marks the board as modified. IsModified below
    // then tells a cancelled write from one that saved.
    context.History().SaveRootMemento(context.Document());

    {  // Write on an untitled board asks for a name; cancelled, nothing changes.
        TModalAnswers answers;
        answers.File("");
        form->Menus().Action("write")->trigger();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_EQ(form->windowTitle(), "zelko[*]");
    EXPECT_TRUE(context.History().IsModified());
    // A cancelled save must not enter the recent list either.
    EXPECT_FALSE(form->Menus().RecentAction(0)->isVisible());

    {  // A bare name gets the document extension.
        TModalAnswers answers;
        answers.File(Path("mine"));
        form->Menus().Action("write")->trigger();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_TRUE(std::filesystem::exists(Path("mine.vbf")));
    EXPECT_EQ(form->windowTitle().toStdString(), Path("mine.vbf") + "[*]");
    EXPECT_FALSE(context.History().IsModified());
    EXPECT_EQ(form->Menus().RecentAction(0)->text(), "mine.vbf");

    {  // Save as over an existing file asks first; No keeps the dialog, then cancel.
        TModalAnswers answers;
        // Three replies: the existing name, No to the overwrite question, and one that does
        // nothing when the file dialog is back, leaving it open for the timer.
        answers.File(Path("mine.vbf")).Box(QMessageBox::No).Then([](QWidget*) {});
        // Set before the trigger, which blocks; the timer fires inside the dialog's own event loop
        // and closes it.
        QTimer::singleShot(300, [] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        form->Menus().Action("save")->trigger();
        // At least the file dialog and the question; whether the third reply is also used is left
        // open.
        EXPECT_GE(answers.Answered(), 2);
    }
    EXPECT_EQ(form->windowTitle().toStdString(), Path("mine.vbf") + "[*]");
}

}  // namespace
