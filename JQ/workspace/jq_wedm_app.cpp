#include "JQ/workspace/jq_wedm_app.h"

#include <QApplication>

#include <clocale>
#include <filesystem>
#include <new>
#include <system_error>

#include "JQ/model/block_clipboard.h"
#include "JQ/workspace/command_icons.h"
#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "Tessik/ado_database.h"
#include "platform/file_bytes.h"
#include "platform/folders.h"
#include "platform/qt/chinese_qt_texts.h"
#include "platform/shared_memory.h"
#include "platform/text_codec.h"
#include "wedm/code_handoff.h"
#include "wedm/fee_handoff.h"

namespace jq {

void PrepareApplication(QApplication& application) {
    // The texts of the program are Chinese whatever the desktop's language.
    wedm::InstallChineseQtTexts(application);
    std::setlocale(LC_NUMERIC, "C");
    // The program's own picture (icons/128.svg) on each of its windows and in the about box.
    QApplication::setWindowIcon(CommandIcon(128));
}

namespace {

// The hand-offs and the block clipboard of runs that ended without letting go (killed, or lost
// with the machine's power) go; those that a running program holds stay. Each window's code
// object bears its run's process id, so no later run would come to hold it by name: they are
// looked for whatever id they bear.
void RemoveSharedObjectsLeftBehind() {
    using Where = wedm::SharedMemory::Where;
    wedm::SharedMemory::RemoveUnheld(wedm::handoff::kCodeMappingName, Where::kSystem);
    wedm::SharedMemory::RemoveUnheld(wedm::fee::kFeeMappingName, Where::kSystem);
    wedm::SharedMemory::RemoveUnheld(wedm::fee::kFeeMappingName, Where::kRuntimeFolder);
    wedm::SharedMemory::RemoveUnheld(kClipboardName, Where::kRuntimeFolder);
}

}  // namespace

CAdoDatabase& TheDatabase() {
    static CAdoDatabase database;
    return database;
}

std::u16string CommandLineOf(int argc, char** argv) {
    // QApplication's arguments() decode the bytes and lose those that are no UTF-8.
    return argc > 1 && argv[1] != nullptr ? wedm::FileNameToUtf16(argv[1]) : std::u16string();
}

CJQWedmApp::CJQWedmApp(std::u16string commandLine_) : commandLine(std::move(commandLine_)) {}

CJQWedmApp::~CJQWedmApp() = default;

bool CJQWedmApp::InitInstance() {
    RemoveSharedObjectsLeftBehind();
    // Without the database the record keeps its start values and the
    // program runs on them.
    const std::u16string programFolder = wedm::ProgramFolder().u16string() + u'/';
    const std::u16string databasePath = wedm::DataFilePath("info.mdb").u16string();
    settingsOpened = settings.Open(TheDatabase(), printInfo, programFolder, databasePath);

    // A drawing named on the command line is read while the window is built: on a large
    // drawing both take a while. Only a plain file: a pipe or a device would hold the reader.
    std::unique_ptr<DrawingReadAhead> ahead;
    const std::u16string drawing = CommandLineDrawingPath(commandLine);
    std::error_code error;
    if (!drawing.empty() &&
        std::filesystem::is_regular_file(wedm::Utf16ToFileName(drawing), error)) {
        ahead = std::make_unique<DrawingReadAhead>(drawing, settings.cp, settings.cd);
    }
    try {
        mainFrame_ = std::make_unique<CMainFrame>(settings, notifier_, profile_);
        mainFrame_->show();
        if (windowStartFault != nullptr) {
            windowStartFault();
        }
        mainFrame_->View().OnInitialUpdate(profile_, commandLine, std::move(ahead));
    } catch (const std::bad_alloc&) {
        // The drawing took the memory the window needs: by now it is dropped, and the program
        // starts without it.
        if (drawing.empty()) {
            throw;
        }
        mainFrame_.reset();
        ahead.reset();
        mainFrame_ = std::make_unique<CMainFrame>(settings, notifier_, profile_);
        mainFrame_->show();
        mainFrame_->View().OnInitialUpdate(profile_, u"", nullptr);
        std::error_code sizeError;
        const std::uintmax_t size =
            std::filesystem::file_size(wedm::Utf16ToFileName(drawing), sizeError);
        notifier_.Show(wedm::OutOfMemoryText(sizeError ? 0 : size), wedm::kMbIconExclamation);
    }
    return true;
}

int CJQWedmApp::ExitInstance() {
    return 0;
}

void CJQWedmApp::OpenDocumentFile(const QString& path) {
    if (mainFrame_ != nullptr) {
        mainFrame_->View().OpenDrawingFile(path);
    }
}

}  // namespace jq
