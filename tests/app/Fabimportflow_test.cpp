// File > Import > Gerber / drill files in the real window: the files through
// the file dialog, their layers in the mapping dialog, one undo step for all;
// a file that cannot be read is named with its line and nothing is added.

#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTableWidget>

#include "app/Fabimportform.h"
#include "app/Layerwindow.h"
#include "app/Menus.h"
#include "model/Vemogroup.h"
#include "model/Vemolayer.h"
#include "model/Vemolayerlist.h"
#include "states/Vemoeventcontext.h"
#include "tests/app/Guifixture.h"

namespace {

// A top copper layer as an X2 file: a 0.5 mm track and a round land. It has
// no M02 at the end, which the reader warns of.
constexpr const char* kTopCopper =
    "%FSLAX36Y36*%\n%MOMM*%\n%TF.FileFunction,Copper,L1,Top*%\n%ADD10C,0.5*%\n%ADD11C,1.6*%\n"
    "D10*\nX1000000Y1000000D02*\nX9000000Y1000000D01*\nD11*\nX9000000Y1000000D03*\n";
// Three holes of 0.8 mm.
constexpr const char* kDrill = "M48\nMETRIC,TZ\nT1C0.800\n%\nT1\nX1.0Y1.0\nX9.0Y1.0\nX5.0Y4.0\nM30\n";
// Line 3 draws with an aperture that was never defined.
constexpr const char* kBroken = "%FSLAX36Y36*%\n%MOMM*%\nD10*\nX0Y0D03*\nM02*\n";

class FabImportFlowTest : public GuiTest {
protected:
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Every object under group (the group itself left out) is on layer.
    static int ObjectsOn(const TVemoObject& group, const std::string& layer) {
        int on = 0, off = 0;
        ForEachObject(group, false, [&](const TVemoObject& o) {
            if (&o == &group || dynamic_cast<const TVemoGroup*>(&o)) return;
            (o.GetLayer() && o.GetLayer()->GetName() == layer ? on : off)++;
        });
        return off == 0 ? on : -off;
    }
};

TEST_F(FabImportFlowTest, ChosenLayersGetTheFilesAndOneUndoTakesEverythingBack) {
    const std::string top = Write("top.gtl", kTopCopper), drill = Write("board.drl", kDrill);
    auto form = Start();
    TVemoEventContext& context = *form->Context();
    TVemoDocument& doc = context.Document();
    const int objects = doc.GetRoot().GetChildCount();
    const int layers = doc.GetLayerList().Count();
    const std::size_t steps = context.History().Count();
    ASSERT_EQ(doc.GetLayerList().Find("drills"), nullptr);

    QAction* item = form->Menus().Action("import_gerber");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    TModalAnswers answers;
    answers.Files({top, drill})
        .Then([](QWidget* w) {
            auto* dialog = qobject_cast<app::TFabImportForm*>(w);
            ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
            EXPECT_EQ(dialog->windowTitle(), "ガーバ / ドリルファイルのインポート");
            QTableWidget* table = dialog->Table();
            ASSERT_EQ(table->rowCount(), 2);
            // One row per file: its name, what it was read as, how much it
            // holds and the layer its kind suggests.
            const struct {
                const char* file;
                const char* readAs;
                const char* objects;
                const char* layer;
            } rows[] = {{"top.gtl", "Gerber: Copper,L1,Top", "2", "component"},
                        {"board.drl", "ドリル (Excellon)", "3", "hole"}};
            for (int r = 0; r < 2; ++r) {
                EXPECT_EQ(table->item(r, app::TFabImportForm::kFileColumn)->text().toStdString(),
                          rows[r].file);
                EXPECT_EQ(table->item(r, app::TFabImportForm::kReadAsColumn)->text().toStdString(),
                          rows[r].readAs);
                EXPECT_EQ(table->item(r, app::TFabImportForm::kObjectsColumn)->text().toStdString(),
                          rows[r].objects);
                EXPECT_EQ(dialog->Destination(r), rows[r].layer);
                auto* pick =
                    qobject_cast<QComboBox*>(table->cellWidget(r, app::TFabImportForm::kLayerColumn));
                ASSERT_NE(pick, nullptr);
                EXPECT_NE(pick->accessibleName().indexOf(rows[r].file), -1);
                EXPECT_FALSE(pick->toolTip().isEmpty());
            }
            // The drill file to a new layer, typed as a user would. A name the
            // board file cannot store is refused first and the dialog stays.
            // (The refusal is caught here: a message box over this dialog
            // would hand the next answer to the dialog once it closes.)
            std::string refused;
            dialog->tell = [&](const std::string& text) { refused = text; };
            auto* pick = qobject_cast<QComboBox*>(table->cellWidget(1, app::TFabImportForm::kLayerColumn));
            QLineEdit* edit = pick->lineEdit();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, "drills");
            edit->insert(QString::fromUtf8("é"));  // QTest types ASCII keys only
            QTest::keyClick(edit, Qt::Key_Return);
            ASSERT_TRUE(dialog->isVisible()) << "the refused name closed the dialog";
            EXPECT_NE(refused.find("保存できない"), std::string::npos) << refused;
            QTest::keyClick(edit, Qt::Key_Backspace);
            EXPECT_EQ(dialog->Destination(1), "drills");
            QTest::keyClick(edit, Qt::Key_Return);  // Enter is OK
        })
        .Then([](QWidget* w) {
            // The reader's warnings: one message after the import.
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr) << w->metaObject()->className();
            EXPECT_NE(box->informativeText().indexOf("top.gtl:"), -1) << box->informativeText().toStdString();
            EXPECT_NE(box->informativeText().indexOf("M02"), -1) << box->informativeText().toStdString();
            box->button(QMessageBox::Ok)->click();
        });
    item->trigger();
    EXPECT_EQ(answers.Answered(), 3);
    EXPECT_TRUE(answers.Done());

    // One group per file, each wholly on its layer; the new layer is in the
    // list and in the layer panel.
    ASSERT_EQ(doc.GetRoot().GetChildCount(), objects + 2);
    EXPECT_EQ(ObjectsOn(*doc.GetRoot().GetChild(objects), "component"), 2);
    EXPECT_EQ(ObjectsOn(*doc.GetRoot().GetChild(objects + 1), "drills"), 3);
    EXPECT_EQ(doc.GetLayerList().Count(), layers + 1);
    EXPECT_NE(doc.GetLayerList().Find("drills"), nullptr);
    EXPECT_EQ(form->LayerWindow().RowCount(), layers + 1);
    EXPECT_EQ(context.History().Count(), steps + 1);
    EXPECT_TRUE(context.History().IsModified());

    // One Ctrl+Z takes both files and the new layer away.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->Design(), Qt::Key_Z, Qt::ControlModifier);
    Settle();
    TVemoDocument& undone = context.Document();
    EXPECT_EQ(undone.GetRoot().GetChildCount(), objects);
    EXPECT_EQ(undone.GetLayerList().Count(), layers);
    EXPECT_EQ(undone.GetLayerList().Find("drills"), nullptr);
    EXPECT_EQ(form->LayerWindow().RowCount(), layers);
    EXPECT_FALSE(context.History().DiffersFromSaved());
}

TEST_F(FabImportFlowTest, NothingIsAddedWhenAFileCannotBeReadOrTheUserCancels) {
    const std::string top = Write("top.gtl", kTopCopper), broken = Write("broken.gbr", kBroken);
    auto form = Start();
    TVemoEventContext& context = *form->Context();
    const int objects = context.Document().GetRoot().GetChildCount();
    const int layers = context.Document().GetLayerList().Count();
    const std::size_t steps = context.History().Count();
    const auto unchanged = [&](const char* why) {
        EXPECT_EQ(context.Document().GetRoot().GetChildCount(), objects) << why;
        EXPECT_EQ(context.Document().GetLayerList().Count(), layers) << why;
        EXPECT_EQ(context.History().Count(), steps) << why;
        EXPECT_FALSE(context.History().IsModified()) << why;
    };
    QAction* item = form->Menus().Action("import_gerber");
    {
        // The reader's message, with the file and the line, before any mapping.
        TModalAnswers answers;
        answers.Files({top, broken}).Then([](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr) << w->metaObject()->className();
            EXPECT_NE(box->text().indexOf("broken.gbr:3: D10"), -1) << box->text().toStdString();
            box->button(QMessageBox::Ok)->click();
        });
        item->trigger();
        EXPECT_EQ(answers.Answered(), 2);
        unchanged("a broken file");
    }
    {
        TModalAnswers answers;
        answers.File("");
        item->trigger();
        EXPECT_EQ(answers.Answered(), 1);
        unchanged("no file chosen");
    }
    {
        // Escape in the mapping dialog, from the focused layer field.
        TModalAnswers answers;
        answers.Files({top}).Then([](QWidget* w) {
            auto* dialog = qobject_cast<app::TFabImportForm*>(w);
            ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
            auto* pick =
                qobject_cast<QComboBox*>(dialog->Table()->cellWidget(0, app::TFabImportForm::kLayerColumn));
            ASSERT_NE(pick, nullptr);
            pick->lineEdit()->setFocus();
            QTest::keyClick(pick->lineEdit(), Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible());
        });
        item->trigger();
        EXPECT_EQ(answers.Answered(), 2);
        unchanged("Escape");
    }
}

}  // namespace
