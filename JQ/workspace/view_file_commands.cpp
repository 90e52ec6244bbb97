// The view's file commands: new, open (dialog, recent file, command line),
// save and save as, the current folder and the file dialog.

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "JQ/model/workspace_services.h"
#include "JQ/workspace/dorvel_file_dialog.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/wedm_view_widget.h"

namespace jq {

namespace {

constexpr char16_t kSaveQuestion[] = u"文件未保存，要现在保存吗？";
constexpr char16_t kOpenFailed[] = u"未知错误，打开文件失败！";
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

QString Q(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text));
}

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
    bool chosen = false;
    if (fileDialog_) {
        chosen = fileDialog_(mode, folder, filter, path);
    } else {
        std::u16string chosenPath = path.toStdU16String();
        chosen = RunDorvelFileDialog(mode, view_->currentFolder, filter.toStdU16String(),
                                     chosenPath, profile_, view_->layers.info, notifier_) != 0;
        if (chosen) {
            path = Q(chosenPath);
        }
    }
    if (mode == kOpenMode || !chosen) {
        return chosen ? 1 : 0;
    }
    const QFileInfo target(path);
    if (!target.exists() || target.permission(QFileDevice::WriteOwner)) {
        return 1;
    }
    if (notifier_.Show(kReadOnlyQuestion, wedm::kMbYesNo | wedm::kMbIconQuestion) != wedm::kIdYes) {
        return 0;
    }
    QFile file(path);
    if (!file.setPermissions(file.permissions() | QFileDevice::WriteOwner |
                             QFileDevice::WriteUser)) {
        notifier_.Show(kSaveFailed, wedm::kMbYesNo | wedm::kMbIconExclamation);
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
    if (!EndsWithNoCase(path, u".JQ") || document_.ReadOnly()) {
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

bool CJQWedmViewWidget::OpenFromCommandLine(const std::u16string& commandLine) {
    std::u16string path;
    for (const char16_t c : commandLine) {
        if (c != u'"') {
            path.push_back(c);
        }
    }
    const QFileInfo file(Q(path));
    if (path.empty() || !file.isFile()) {
        return false;
    }
    return LoadDrawing(file.absoluteFilePath().toStdU16String());
}

// A file the reader refuses must not cost the drawing on screen: it is read into a
// scratch drawing first, with the workspace's notices held back.
bool CJQWedmViewWidget::ReaderAccepts(const std::u16string& path, std::u16string& why) {
    PlainWorkspaceServices quiet;
    quiet.curveFitPrecision = Workspace().CurveFitPrecision();
    WorkspaceServices* previous = InstallWorkspace(&quiet);
    {
        CLayerList scratch;
        scratch.OpenDrawingByType(path, scratch.AddLayer(u"0", 1, 0xFFFFFF, 0), &why);
    }
    InstallWorkspace(previous);
    return why.empty();
}

bool CJQWedmViewWidget::LoadDrawing(const std::u16string& path) {
    // A file that cannot be read must not cost the drawing on screen.
    QFile probe(Q(path));
    if (!QFileInfo(Q(path)).isFile() || !probe.open(QIODevice::ReadOnly)) {
        notifier_.Show(kOpenFailed, wedm::kMbIconExclamation);
        return false;
    }
    probe.close();
    std::u16string why;
    if (!ReaderAccepts(path, why)) {
        notifier_.Show(why, wedm::kMbIconExclamation);
        return false;
    }
    view_->NewDrawing();
    SetCurrentFolder(path);
    view_->layers.OpenDrawingByType(path, view_->currentLayer, &why);
    if (!why.empty()) {
        notifier_.Show(why, wedm::kMbIconExclamation);
    }
    document_.SetTitle(Q(path));
    settings_.modified = 0;
    view_->CommitEditStep();
    view_->ZoomToFit();
    return why.empty();
}

void CJQWedmViewWidget::OnFileMerge() {
    QString path;
    if (RunFileDialog(kOpenMode, QString::fromStdU16String(kMergeFilter), path) == 0) {
        return;
    }
    const std::u16string chosen = path.toStdU16String();
    SetCurrentFolder(chosen);
    std::u16string why;
    view_->layers.MergeDrawingByType(chosen, view_->currentLayer, view_->editStep, &why);
    if (!why.empty()) {
        notifier_.Show(why, wedm::kMbIconExclamation);
    }
    // One undo takes back the whole merge.
    view_->CommitEditStep();
    view_->ZoomToFit();
}

}  // namespace jq
