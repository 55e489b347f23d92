/*
 * Builds the editor's menu bar and routes a chosen item to its work: file commands, an edit
 * command for the context, a dialog, a window to show or hide, or a function handed in later. The
 * constructor makes all menus and items at once, before there need be a document; SetContext,
 * SetWindow, SetDialog and SetCommand then supply what the items act on. Handlers read those
 * members at the moment of the click, so an item chosen too early does nothing. Items are found
 * again by object name, which is their command name, through the menus AddMenu has registered.
 */
#include "app/Menus.h"

#include <filesystem>

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "settings/Settings.h"
#include "states/Vemoeventcontext.h"

namespace app {

namespace {

// Commands that send one edit command to the current state.
struct TCommandItem {
    // Null makes the row a separator, and the other fields are then not read.
    const char* command;
    const char* caption;
    QKeySequence keys;
    TEditCommand code;
};

}  // namespace

// The order matters in two places: the recent list is loaded and its slots are made before
// RefreshRecent fills them, and a menu must exist before Action can find its items.
TVemoMenus::TVemoMenus(QMainWindow& window, std::string settingsPath)
    : QObject(&window), window_(window), settingsPath_(std::move(settingsPath)) {
    recentFiles_.Load(settings::ReadSettingsFile(settingsPath_));

    QMenu* file = AddMenu(nullptr, "file", QT_TR_NOOP("ファイル"));
    // The file handlers test files_ when triggered, because it is null until SetContext gets a
    // context.
    connect(AddItem(file, "new", QT_TR_NOOP("新規作成"), QKeySequence("Ctrl+N")), &QAction::triggered, this,
            [this] {
                if (files_) files_->New();
            });
    connect(AddItem(file, "open", QT_TR_NOOP("開く"), QKeySequence("Ctrl+O")), &QAction::triggered, this,
            [this] {
                if (files_) files_->Open();
            });
    connect(AddItem(file, "write", QT_TR_NOOP("上書き保存"), QKeySequence("Ctrl+S")), &QAction::triggered,
            this, [this] {
                if (files_) files_->Write();
            });
    connect(AddItem(file, "save", QT_TR_NOOP("名前を付けて保存"), QKeySequence("Ctrl+Shift+S")),
            &QAction::triggered, this, [this] {
                if (files_) files_->SaveAs();
            });
    file->addSeparator()->setObjectName("hline");
    QMenu* import = AddMenu(file, "import", QT_TR_NOOP("インポート"));
    AddUnavailable(import, "import_vemo", QT_TR_NOOP("VEMOファイル"), "zelko import vem");
    AddUnavailable(import, "import_gerber", QT_TR_NOOP("ガーバ / ドリルファイル"), "zelko import gerber");
    connect(AddItem(import, "import_back", QT_TR_NOOP("背景画像")), &QAction::triggered, this, [this] {
        if (files_) files_->LoadBackground();
    });
    QMenu* exportMenu = AddMenu(file, "export", QT_TR_NOOP("エクスポート"));
    AddUnavailable(exportMenu, "export_gerber", QT_TR_NOOP("ガーバファイル"), "zelko export gerber");
    AddUnavailable(exportMenu, "export_bitmap", QT_TR_NOOP("ビットマップ"), "zelko export bitmap");
    AddUnavailable(exportMenu, "export_emf", "EMF", "zelko export image");
    file->addSeparator()->setObjectName("hline");
    AddUnavailable(file, "print", QT_TR_NOOP("印刷"), "zelko export image (PDF)", QKeySequence("Ctrl+P"));
    file->addSeparator()->setObjectName("hline");
    // A fixed set of hidden slots is made once and reused, so a change of the list only rewrites
    // them and the menu keeps its order. They all share one object name, so they are reached
    // through recent_ and not through Action.
    for (int i = 0; i < TRecentFiles::kCount; ++i) {
        QAction* action = AddItem(file, "recent", "");
        action->setVisible(false);
        connect(action, &QAction::triggered, this, [this, action] {
            if (files_) files_->OpenRecent(action->data().toString().toStdString());
        });
        recent_[i] = action;
    }
    file->addSeparator()->setObjectName("hline");
    // Goes straight to the window's close, so it needs no context and works before the start-up.
    connect(AddItem(file, "close", QT_TR_NOOP("閉じる")), &QAction::triggered, &window_, &QWidget::close);
    RefreshRecent();

    const auto commands = [this](QMenu* menu, std::initializer_list<TCommandItem> items) {
        for (const TCommandItem& item : items) {
            if (!item.command) {
                menu->addSeparator()->setObjectName("hline");
                continue;
            }
            // Copied for the handler, since the row belongs to a list that is gone once this call
            // returns.
            const TEditCommand code = item.code;
            connect(AddItem(menu, item.command, item.caption, item.keys), &QAction::triggered, this,
                    [this, code] {
                        if (context_) context_->SendCommand(code);
                    });
        }
    };
    QMenu* edit = AddMenu(nullptr, "edit", QT_TR_NOOP("編集"));
    commands(edit, {{"undo", QT_TR_NOOP("取り消し"), QKeySequence("Ctrl+Z"), ecUndo},
                    {"redo", QT_TR_NOOP("やり直し"), QKeySequence("Ctrl+Y"), ecRedo},
                    {nullptr, nullptr, {}, ecUndo},
                    {"cut", QT_TR_NOOP("切り取り"), QKeySequence("Ctrl+X"), ecCut},
                    {"copy", QT_TR_NOOP("コピー"), QKeySequence("Ctrl+C"), ecCopy},
                    {"paste", QT_TR_NOOP("貼り付け"), QKeySequence("Ctrl+V"), ecPaste},
                    // The Delete key alone: Ctrl+Delete is not this command.
                    {"delete", QT_TR_NOOP("削除"), QKeySequence(Qt::Key_Delete), ecDelete}});

    // The view keys every editor of the field has; the window gives them their work.
    QMenu* view = AddMenu(nullptr, "view", QT_TR_NOOP("表示"));
    AddItem(view, "fit", QT_TR_NOOP("全体を表示"), QKeySequence(Qt::Key_Home));
    // The equals key is there because it carries the plus on a US keyboard, which then needs no
    // Shift.
    AddItem(view, "zoom_in", QT_TR_NOOP("拡大"))
        ->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
                        QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)});
    AddItem(view, "zoom_out", QT_TR_NOOP("縮小"))
        ->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)});
    // No handler is connected here; SetCommand both connects one and enables the item.
    for (const char* command : {"fit", "zoom_in", "zoom_out"}) Action(command)->setEnabled(false);

    QMenu* object = AddMenu(nullptr, "object", QT_TR_NOOP("オブジェクト"));
    connect(AddItem(object, "swap_layer", QT_TR_NOOP("レイヤー置換")), &QAction::triggered, this,
            [this] { ShowDialog("swap_layer"); });
    commands(object, {{"reverse_points", QT_TR_NOOP("コントロールポイントの逆転"), {}, ecReversePoints}});
    AddUnavailable(object, "graph_tool", QT_TR_NOOP("グラフツール"), "zelko graph");
    object->addSeparator()->setObjectName("hline");
    // Enabled once the window can reach the board.
    AddItem(object, "design_check", QT_TR_NOOP("デザインルールチェック"))->setEnabled(false);

    QMenu* windows = AddMenu(nullptr, "window", QT_TR_NOOP("ウインドウ"));
    for (const auto& [command, caption] :
         {std::pair{"style", QT_TR_NOOP("スタイル")}, std::pair{"layer", QT_TR_NOOP("レイヤー")}}) {
        QAction* action = AddItem(windows, command, caption);
        action->setCheckable(true);
        action->setEnabled(false);  // until its window is handed over
        const std::string name = command;
        // The check mark was inverted by the click: it says what to do.
        connect(action, &QAction::triggered, this, [this, name](bool show) {
            // Looked up at the click and not captured, so a window handed over or replaced after
            // the menu was built is the one shown.
            const auto it = windows_.find(name);
            if (it == windows_.end() || !it->second) return;
            it->second->setVisible(show);
            if (show) it->second->raise();
        });
    }
    // A window closed by its own button has not told the menu: ask each one.
    connect(windows, &QMenu::aboutToShow, this, [this] {
        // setChecked does not emit triggered, so bringing the marks up to date here does not show
        // or hide a window.
        for (const auto& [name, window] : windows_)
            if (QAction* action = Action(name); action && window) action->setChecked(window->isVisible());
    });

    QMenu* help = AddMenu(nullptr, "help", QT_TR_NOOP("ヘルプ"));
    connect(AddItem(help, "version", QT_TR_NOOP("バージョン情報")), &QAction::triggered, this,
            [this] { ShowDialog("version"); });
}

TVemoMenus::~TVemoMenus() = default;

QMenu* TVemoMenus::AddMenu(QMenu* parent, const char* command, const char* caption) {
    QMenu* menu = parent ? parent->addMenu(tr(caption)) : window_.menuBar()->addMenu(tr(caption));
    menu->setObjectName(command);
    // A submenu's entry in its parent is this action, so the name lets Action find "import" among
    // the items of "file". A top-level menu's action sits in the menu bar, which Action does not
    // search.
    menu->menuAction()->setObjectName(command);
    // QMenu does not show its items' tool tips by default, and the disabled items explain
    // themselves in theirs.
    menu->setToolTipsVisible(true);
    menus_[command] = menu;
    return menu;
}

// Makes a named item without a handler: connecting it is up to the caller. An empty key sequence
// means no shortcut.
QAction* TVemoMenus::AddItem(QMenu* menu, const char* command, const char* caption,
                             const QKeySequence& keys) {
    QAction* action = menu->addAction(tr(caption));
    action->setObjectName(command);
    action->setShortcut(keys);
    return action;
}

// Makes a disabled item whose tip names the command line to use instead, where taking the place of
// %1. SetCommand later enables it and removes the tip.
QAction* TVemoMenus::AddUnavailable(QMenu* menu, const char* command, const char* caption, const char* where,
                                    const QKeySequence& keys) {
    QAction* action = AddItem(menu, command, caption, keys);
    action->setEnabled(false);
    const QString tip = tr("この版のエディタにはまだありません。コマンド行の %1 を使ってください。")
                            .arg(QString::fromUtf8(where));
    action->setToolTip(tip);
    action->setStatusTip(tip);
    return action;
}

// A null context also drops the file commands, which turns the file and edit handlers back into
// no-ops. The file commands are built on a reference to the context, so it must outlive them or be
// replaced here first.
void TVemoMenus::SetContext(TVemoEventContext* context, TFileCommands::StartingDocument starting) {
    context_ = context;
    files_ = context ? std::make_unique<TFileCommands>(*context, std::move(starting)) : nullptr;
}

// Null takes the window away again and disables its item. The pointer is only stored, so a window
// must be unregistered before it is destroyed.
void TVemoMenus::SetWindow(const std::string& command, QWidget* window) {
    windows_[command] = window;
    if (QAction* action = Action(command)) {
        action->setEnabled(window != nullptr);
        action->setChecked(window && window->isVisible());
    }
}

// Does not touch the item's enabled state; ShowDialog ignores a command with no dialog.
void TVemoMenus::SetDialog(const std::string& command, QDialog* dialog) {
    dialogs_[command] = dialog;
}

// Call it once for a command: a second call adds another connection, and both functions would then
// run. An unknown command is ignored.
void TVemoMenus::SetCommand(const std::string& command, std::function<void()> run) {
    QAction* action = Action(command);
    if (!action) return;
    action->setEnabled(true);
    // With an empty tool tip Qt falls back to the item's text, so the hint about the command line
    // disappears.
    action->setToolTip(QString());
    action->setStatusTip(QString());
    connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
        if (context_ && run) run();
    });
}

void TVemoMenus::ShowDialog(const std::string& command) {
    const auto it = dialogs_.find(command);
    // Commands that work on the document wait for the start-up.
    if (it == dialogs_.end() || !it->second || (command != "version" && !context_)) return;
    // Blocks in the dialog's own event loop until it is closed.
    it->second->exec();
}

// Returns the first item with that name in any registered menu, so a command name must be unique
// across the menus to be reachable; null if there is none.
QAction* TVemoMenus::Action(const std::string& command) const {
    for (const auto& [name, menu] : menus_)
        for (QAction* action : menu->actions())
            if (action->objectName().toStdString() == command) return action;
    return nullptr;
}

// Uses find because operator[] would add an empty entry for an unknown name, which Action would
// then dereference.
QMenu* TVemoMenus::Menu(const std::string& command) const {
    const auto it = menus_.find(command);
    return it == menus_.end() ? nullptr : it->second;
}

// The list and the menu change before the file is written, so they are right for this session even
// if saving fails.
void TVemoMenus::AddRecentFile(const std::string& name) {
    if (name.empty()) return;
    recentFiles_.Add(name);
    RefreshRecent();
    std::string error;
    // Losing the list is not worth troubling the user in the middle of their work.
    settings::UpdateSettingsFile(
        settingsPath_, [this](settings::TIniFile& ini) { recentFiles_.Save(ini); }, error);
}

// With two names, slots 0 and 1 are filled and shown, and the others are emptied and hidden. Names
// beyond kCount have no slot.
void TVemoMenus::RefreshRecent() {
    const std::vector<std::string>& names = recentFiles_.Names();
    for (int i = 0; i < TRecentFiles::kCount; ++i) {
        QAction* action = recent_[i];
        if (std::size_t(i) < names.size()) {
            const std::string& name = names[std::size_t(i)];
            const QString full = QString::fromStdString(name);
            // The full path travels in the data, which the click handler opens; the text shows the
            // file name alone.
            action->setData(full);
            // A name with & would otherwise lose it to the mnemonic.
            action->setText(QString::fromStdString(std::filesystem::path(name).filename().string())
                                .replace('&', QStringLiteral("&&")));
            // Tells apart files of the same name in different folders.
            action->setToolTip(full);
            action->setStatusTip(full);
            action->setVisible(true);
        } else {
            action->setData(QString());
            action->setText(QString());
            action->setVisible(false);
        }
    }
}

}  // namespace app
