// The file dialog's preview of a code file against the code "载入代码" loads from it, in the
// program as it starts: code of every record kind saved by "代码存盘" in the full and the
// concise format (with and without the B values of axis-parallel lines), then chosen in the
// suite's file dialog, whose preview must give the size and length of the loaded code.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <filesystem>
#include <string>

#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "wedm/calvex.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::LetEventsRun;
using testing::Q;
using testing::WhenModal;

QString Fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%1.2lf", value);
    return QString::fromLatin1(text);
}

class CodePreview : public testing::ProgramFixture {
  protected:
    CodePreview() : ProgramFixture("code_preview_") {}

    // Sloped lines of every quadrant counted along x and along y, axis-parallel lines in
    // every direction, quarter arcs of every kind both ways, a longer arc and a pause.
    void MakeCode(std::int32_t kind) {
        CBCodeList& code = View().codeList;
        code.ClearCode();
        code.CodeType = static_cast<std::uint8_t>(kind);
        code.StartPt = {};
        const struct {
            std::int32_t bx, by, bj;
            char16_t g;
            char letter;
            int digit;
        } records[] = {
            {3000, 4000, 3000, u'X', 'L', 1},  {3000, 4000, 3000, u'X', 'L', 2},
            {3000, 4000, 4000, u'Y', 'L', 3},  {3000, 4000, 4000, u'Y', 'L', 4},
            {60000, 0, 60000, u'X', 'L', 1},   {0, 40000, 40000, u'Y', 'L', 2},
            {60000, 0, 60000, u'X', 'L', 3},   {0, 40000, 40000, u'Y', 'L', 4},
            {10000, 0, 10000, u'Y', 'N', 1},   {0, 10000, 10000, u'X', 'N', 2},
            {10000, 0, 10000, u'Y', 'N', 3},   {0, 10000, 10000, u'X', 'N', 4},
            {0, 10000, 10000, u'Y', 'S', 1},   {10000, 0, 10000, u'X', 'S', 4},
            {0, 10000, 10000, u'Y', 'S', 3},   {10000, 0, 10000, u'X', 'S', 2},
            {6000, 8000, 12000, u'X', 'N', 1}, {5000, 0, 5000, u'X', 'L', 1},
        };
        for (const auto& r : records) {
            ASSERT_NE(code.AddCode(r.bx, r.by, r.bj, r.g, wedm::SegmentKind(r.letter, r.digit)),
                      nullptr)
                << r.letter << r.digit;
        }
        code.AddPause(0);
        ASSERT_NE(code.AddCode(0, 7000, 7000, u'Y', wedm::SegmentKind('L', 2)), nullptr);
        code.GetCutLength(0.0, 1);
    }

    // "代码存盘" into the folder, the name typed into the suite's dialog.
    void Save(const fs::path& path) {
        testing::AnswerFileDialog(Q(path));
        Choose(command_id::kSaveCode);
        ASSERT_TRUE(fs::exists(path));
    }

    // "载入代码": the file chosen in the dialog's list, its preview's status text read and the
    // dialog kept as a picture before it opens the file.
    QString Load(const fs::path& path, QImage& dialogPicture) {
        View().codeList.DropCodeForLoad();
        QString status;
        WhenModal([this, &status, &dialogPicture, path](QWidget* dialog) {
            // The preview may take a while on a busy machine: the watchdog waits for it.
            watchdog.reset();
            auto* list = dialog->findChild<QTreeWidget*>();
            auto* size = dialog->findChild<QLabel*>(QStringLiteral("3034"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("3037"));
            if (list == nullptr || size == nullptr || name == nullptr) {
                ADD_FAILURE() << "not the file dialog: " << testing::DialogTexts(dialog);
                dialog->close();
                return;
            }
            // The folder is read on a worker: its entries come a moment after the dialog shows.
            QList<QTreeWidgetItem*> items;
            static_cast<void>(QTest::qWaitFor(
                [&] {
                    items = list->findItems(Q(path.filename()), Qt::MatchExactly, 0);
                    return items.size() == 1;
                },
                20000));
            if (items.size() != 1) {
                ADD_FAILURE() << "not listed: " << path;
                dialog->close();
                return;
            }
            list->setCurrentItem(items.front());
            EXPECT_TRUE(QTest::qWaitFor(
                [size] { return size->text().startsWith(QStringLiteral(" 尺寸:")); }, 10000));
            status = size->text();
            dialogPicture = dialog->grab().toImage();
            name->setText(Q(path));
            QMetaObject::invokeMethod(dialog, "accept");
            watchdog = std::make_unique<testing::ModalWatchdog>();
        });
        Choose(command_id::kLoadCode);
        return status;
    }
};

TEST_F(CodePreview, PreviewMeasuresWhatTheLoadedCodeHolds) {
    View().settings.dir = folder.u16string();
    const struct {
        const char* name;
        std::int32_t kind;
        std::int32_t format;
        std::int32_t keepZeros;
    } files[] = {
        {"full.3b", wedm::code_kind::k3B, 0, 0},
        {"concise.3b", wedm::code_kind::k3B, 1, 0},
        {"full_kept.3b", wedm::code_kind::k3B, 0, 1},
        {"concise_kept.3b", wedm::code_kind::k3B, 1, 1},
        {"full.4b", wedm::code_kind::kL4B, 0, 0},
        {"concise.4b", wedm::code_kind::kD4B, 1, 0},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        MakeCode(file.kind);
        View().settings.f = file.format;
        View().settings.zeroField = file.keepZeros;
        const fs::path path = folder / file.name;
        Save(path);

        QImage dialogPicture;
        const QString status = Load(path, dialogPicture);
        CBCodeList& loaded = View().codeList;
        ASSERT_EQ(loaded.records.size(), 20u);
        loaded.GetCutLength(0.0, 1);
        double length = 0.0;
        for (const CBCode& record : loaded.records) {
            length += record.G == u'D' ? 0.0 : record.Len;
        }
        EXPECT_EQ(status, QStringLiteral(" 尺寸:%1*%2;总长:%3")
                              .arg(Fixed2(loaded.SizeX), Fixed2(loaded.SizeY), Fixed2(length)));

        if (std::string(file.name) == "full.3b") {
            // The preview beside the loaded code, as the operator sees them one after the
            // other.
            Choose(command_id::kZoomToFit);
            const QImage window = frame->grab().toImage();
            QImage both(dialogPicture.width() + window.width(),
                        std::max(dialogPicture.height(), window.height()), QImage::Format_RGB32);
            both.fill(Qt::white);
            QPainter painter(&both);
            painter.drawImage(0, 0, dialogPicture);
            painter.drawImage(dialogPicture.width(), 0, window);
            painter.end();
            both.save(Q(folder / "code_preview_beside_loaded_code.png"));
        }
    }
}

}  // namespace
}  // namespace jq
