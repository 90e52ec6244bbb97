// The view's file commands: new, open (dialog, recent file, command line),
// save and save as, the current folder and the file dialog.

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "JQ/model/drawing_read_ahead.h"
#include "JQ/model/workspace_services.h"
#include "JQ/workspace/dorvel_file_dialog.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "platform/qt/qt_text.h"
#include "platform/text_codec.h"

namespace jq {

namespace {

constexpr char16_t kSaveQuestion[] = u"文件未保存，要现在保存吗？";
constexpr char16_t kOpenFailed[] = u"未知错误，打开文件失败！";
constexpr char16_t kNoSuchFile[] = u"文件不存在，请检查所给的文件名是否正确。";
constexpr char16_t kOverwriteQuestion[] = u"文件已存在，要覆盖原文件吗？";
constexpr char16_t kReadOnlyQuestion[] = u"文件已设置只读，你确定要取消只读、继续保存吗？";
constexpr char16_t kSaveFailed[] = u"存盘失败，请检查存盘路径是否存在！";
constexpr char16_t kUntitled[] = u"无标题";
constexpr char16_t kOpenFilter[] =
    u"JQ线切割图形文件(*.jq)|*.jq|CAD图形交文件(*.dxf)|*.dxf|AUTOP或YH文件(*.dat)|*.dat|"
    u"傲强PM-A95文件(*.gra)|*.gra|线切割加工代码(*.3b,*.4b)|*.3b;*.4b||";
constexpr char16_t kMergeFilter[] =
    u"JQ线切割图形文件(*.jq)|*.jq|CAD图形交文件(*.dxf)|*.dxf|AUTOP或YH文件(*.dat)|*.dat|"
    u"傲强PM-A95文件(*.gra)|*.gra||";
constexpr char16_t kSaveAsFilter[] =
    u"JQ 图形文件(*.jq)|*.jq|Autop 图形文件(*.dat)|*.dat|CAD图形交换文件(*.dxf)|*.dxf||";

using wedm::Q;

bool EndsWithNoCase(const std::u16string& path, std::u16string_view ending) {
    return Q(path).endsWith(Q(ending), Qt::CaseInsensitive);
}

// A drive path "A:..." or "B:..." names a floppy disk, whose folder is not kept.
bool IsFloppyPath(const std::u16string& path) {
    if (path.size() < 2 || path[1] != u':') {
        return false;
    }
    const char16_t drive = path[0];
    return drive == u'A' || drive == u'B' || drive == u'a' || drive == u'b';
}

// The extension of the filter's first pattern ("*.jq" gives ".jq"); empty when
// it names none.
QString ExtensionOf(const QString& filter, int index) {
    const QStringList parts = filter.split(u'|', Qt::SkipEmptyParts);
    const qsizetype at = 2 * static_cast<qsizetype>(std::max(index, 0)) + 1;
    if (at >= parts.size()) {
        return {};
    }
    const QString first = parts[at].section(u';', 0, 0).trimmed();
    return first.startsWith(QStringLiteral("*.")) && first.lastIndexOf(u'*') == 0 ? first.mid(1)
                                                                                  : QString();
}

}  // namespace

QString DialogFilterOf(const QString& filter) {
    const QStringList parts = filter.split(u'|', Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters.append(parts[i] + QStringLiteral(" (") + patterns + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

void CJQWedmViewWidget::SetCurrentFolder(const std::u16string& path) {
    if (IsFloppyPath(path)) {
        return;
    }
    const std::size_t slash = path.find_last_of(u"/\\");
    view_->currentFolder =
        slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

int CJQWedmViewWidget::RunFileDialog(int mode, const QString& filter, QString& path) {
    const QString folder = Q(view_->currentFolder);
    int chosenFilter = 0;
    bool chosen = false;
    // The suite's dialog asks before overwriting; the view asks only for another dialog.
    bool askedOverwrite = false;
    if (fileDialog_) {
        chosen = fileDialog_(mode, folder, filter, path, chosenFilter);
    } else {
        std::u16string chosenPath = path.toStdU16String();
        chosen =
            RunDorvelFileDialog(mode, view_->currentFolder, filter.toStdU16String(), chosenPath,
                                view_->profile, view_->layers.info, notifier_) != 0;
        if (chosen) {
            path = Q(chosenPath);
        }
        askedOverwrite = true;
    }
    if (mode == kOpenMode || !chosen) {
        return chosen ? 1 : 0;
    }
    // A name typed without extension is saved as the chosen type (the suite's dialog has
    // named the file itself, and asked about that very file).
    if (!askedOverwrite && QFileInfo(path).suffix().isEmpty()) {
        path += ExtensionOf(filter, chosenFilter);
    }
    // Looked at by the name's bytes, which Qt's names would not keep where they are no UTF-8.
    const std::string target = wedm::Utf16ToFileName(path.toStdU16String());
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(target, error);
    if (!std::filesystem::exists(status)) {
        return 1;
    }
    if (!askedOverwrite && notifier_.Show(kOverwriteQuestion,
                                          wedm::kMbYesNo | wedm::kMbIconQuestion) != wedm::kIdYes) {
        return 0;
    }
    constexpr auto kOwnerWrite = std::filesystem::perms::owner_write;
    if ((status.permissions() & kOwnerWrite) != std::filesystem::perms::none) {
        return 1;
    }
    if (notifier_.Show(kReadOnlyQuestion, wedm::kMbYesNo | wedm::kMbIconQuestion) != wedm::kIdYes) {
        return 0;
    }
    std::filesystem::permissions(target, kOwnerWrite, std::filesystem::perm_options::add, error);
    if (error) {
        notifier_.Show(kSaveFailed, wedm::kMbIconExclamation);
        return 0;
    }
    return 1;
}

bool CJQWedmViewWidget::SaveModifiedFirst() {
    if (settings_.modified == 0) {
        return true;
    }
    switch (notifier_.Show(kSaveQuestion, wedm::kMbYesNoCancel | wedm::kMbIconExclamation)) {
        case wedm::kIdYes:
            // A save that was cancelled or failed keeps the drawing.
            return OnFileSave();
        case wedm::kIdCancel:
            return false;
        default:
            return true;
    }
}

bool CJQWedmViewWidget::OnFileSave() {
    const std::u16string& path = view_->layers.path;
    if (!EndsWithNoCase(path, u".JQ") || document_.ReadOnly() || document_.partialRead) {
        return OnFileSaveAs();
    }
    if (view_->layers.SaveDrawingByType(path) == 0) {
        return false;
    }
    settings_.modified = 0;
    return true;
}

bool CJQWedmViewWidget::OnFileSaveAs() {
    std::u16string proposed;
    view_->layers.GetBaseFileName(view_->currentFolder, proposed);
    QString path = proposed.empty() ? Q(kUntitled) : Q(proposed);
    if (RunFileDialog(kSaveMode, Q(kSaveAsFilter), path) == 0) {
        return false;
    }
    const std::u16string chosen = path.toStdU16String();
    SetCurrentFolder(chosen);
    if (view_->layers.SaveDrawingByType(chosen) == 0) {
        return false;
    }
    settings_.modified = 0;
    document_.partialRead = false;
    view_->layers.SetPathName(chosen);
    document_.SetTitle(path);
    return true;
}

void CJQWedmViewWidget::OnFileNew() {
    if (!SaveModifiedFirst()) {
        return;
    }
    view_->NewDrawing();
    view_->currentFolder.clear();
    view_->layers.OpenDrawingByType(u"", view_->currentLayer);
    document_.SetTitle(Q(kUntitled));
    document_.partialRead = false;
    settings_.modified = 0;
}

void CJQWedmViewWidget::OnFileOpen() {
    if (!SaveModifiedFirst()) {
        return;
    }
    QString path;
    if (RunFileDialog(kOpenMode, Q(kOpenFilter), path) == 0) {
        return;
    }
    LoadDrawing(path.toStdU16String());
}

void CJQWedmViewWidget::OpenDrawingFile(const QString& path) {
    if (!SaveModifiedFirst()) {
        return;
    }
    LoadDrawing(path.toStdU16String());
}

std::u16string CommandLineDrawingPath(const std::u16string& commandLine) {
    // The argument is one whole name, opened as given: quotes are part of it.
    if (commandLine.empty()) {
        return {};
    }
    // Made absolute on its bytes: a name that is no UTF-8 keeps them.
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(wedm::Utf16ToFileName(commandLine), error);
    return error ? commandLine : wedm::FileNameToUtf16(absolute.lexically_normal().native());
}

bool CJQWedmViewWidget::OpenFromCommandLine(const std::u16string& commandLine,
                                            std::unique_ptr<DrawingReadAhead> ahead) {
    const std::u16string path = CommandLineDrawingPath(commandLine);
    if (path.empty()) {
        return false;
    }
    // A name that is no readable file is reported as Open reports it.
    return LoadDrawing(path, ahead.get());
}

namespace {

// Moves a drawing read on the side into the view's drawing, which it replaces.
void TakeDrawing(CLayerList& from, CLayerList& to) {
    to.ClearDrawing();
    while (!from.IsEmpty()) {
        to.AddTail(from.Detach(from.begin()));
    }
    while (!from.marks.IsEmpty()) {
        to.marks.AddTail(from.marks.Detach(from.marks.begin()));
    }
    to.info = from.info;
    to.formatPath = from.formatPath;
    to.path = from.path;
    to.fileName = from.fileName;
}

}  // namespace

bool CJQWedmViewWidget::LoadDrawing(const std::u16string& path, DrawingReadAhead* ahead) {
    // Looked at by the name's bytes, which Qt's names would not keep where they are no UTF-8.
    const std::string bytes = wedm::Utf16ToFileName(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(bytes, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        notifier_.Show(std::u16string(kNoSuchFile) + u'\n' + path, wedm::kMbIconExclamation);
        return false;
    }
    if (error || !std::filesystem::is_regular_file(status) || !std::ifstream(bytes).is_open()) {
        notifier_.Show(kOpenFailed, wedm::kMbIconExclamation);
        return false;
    }
    // Read once, on the side: a file the reader refuses must not cost the
    // drawing on screen.
    const std::int32_t modified = settings_.modified;
    AsideRead result;
    CLayerList readHere;
    CLayerList* source = &readHere;
    if (ahead != nullptr && ahead->Path() == path && ahead->ReadsWith(settings_.cp, settings_.cd)) {
        source = &ahead->Finish(result);
    } else {
        result = ReadDrawingAside(readHere, path);
    }
    CLayerList& read = *source;
    if (result.read == FileRead::kRefused) {
        settings_.modified = modified;
        read.ClearDrawing();
        emit LayerListChange(nullptr, kLayersRebuilt);
        Say(result.said);
        if (!result.why.empty()) {
            notifier_.Show(result.why, wedm::kMbIconExclamation);
        }
        return false;
    }
    // What the reader measured while it read, so the drawing is fitted
    // without another walk over it.
    const std::optional<ExtentsBox> measured = read.addedExtents;
    view_->NewDrawing();
    TakeDrawing(read, view_->layers);
    view_->currentLayer = result.first;
    emit LayerListChange(nullptr, kLayersRebuilt);
    SetCurrentFolder(path);
    document_.SetTitle(Q(path));
    document_.partialRead = result.read == FileRead::kPartial;
    settings_.modified = 0;
    view_->CommitEditStep();
    if (measured) {
        view_->ZoomToFit(*measured);
    } else {
        view_->ZoomToFit();
    }
    // Said over what was read: a damaged file shows what it kept.
    Say(result.said);
    return true;
}

void CJQWedmViewWidget::OnFileMerge() {
    QString path;
    if (RunFileDialog(kOpenMode, QString::fromStdU16String(kMergeFilter), path) == 0) {
        return;
    }
    const std::u16string chosen = path.toStdU16String();
    SetCurrentFolder(chosen);
    std::u16string why;
    FileRead read = FileRead::kRefused;
    SaidMessages said;
    {
        MessagesKept kept;
        read = view_->layers.MergeDrawingByType(chosen, view_->currentLayer, view_->editStep, &why);
        said = kept.Take();
    }
    if (read != FileRead::kRefused) {
        // One undo takes back the whole merge.
        view_->CommitEditStep();
        view_->ZoomToFit();
    }
    Say(said);
    if (!why.empty()) {
        notifier_.Show(why, wedm::kMbIconExclamation);
    }
}

}  // namespace jq
