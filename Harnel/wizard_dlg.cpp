/*
 * The install wizard is a stack of three pages (licence, folder, progress) that OnOK and OnBack
 * move through by step_, which runs from 0 to 3. The pages are built once in the constructor and
 * stay at indexes 0, 1 and 2 of pages_. Going from step 1 to step 2 checks the typed folder,
 * disables every button and starts the install sequence from a 200 ms timer, so the event loop
 * shows the progress page first. When the sequence returns, it re-enables OK and posts OnOK, which
 * hands control back to the welcome dialog as the finish page. Cancel ends both dialogs, except
 * while the sequence runs.
 */
#include "Harnel/wizard_dlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Harnel/path_rules.h"
#include "Harnel/qt_services.h"
#include "Harnel/run_panel.h"
#include "Harnel/sequences.h"
#include "Harnel/texts.h"
#include "Harnel/welcome_dlg.h"
#include "platform/qt/folder_browser.h"

namespace harnel {
namespace {

// The page gets the id as its object name, and its layout is handed back through `layout` for the
// caller to fill below the heading.
QWidget* Page(int id, const QString& title, const QString& text, QVBoxLayout*& layout) {
    auto* page = new QWidget;
    page->setObjectName(QString::number(id));
    layout = new QVBoxLayout(page);
    AddPageHead(page, layout, title, text, true);
    return page;
}

// The object name is the id as decimal text, so kIdBack gives "1003".
QPushButton* Button(QWidget* parent, int id, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

// A folder the user typed: absolute, and made of plain parts.
bool UsableFolder(const std::u16string& folder) {
    // The folder needs at least four characters, a leading slash, and a rest that CleanRelative
    // accepts. "/ab" fails on length alone, while "/opt/x" goes on to have "opt/x" checked.
    return folder.size() >= 4 && folder.front() == u'/' && CleanRelative(folder.substr(1));
}

}  // namespace

// The wizard is a child of the welcome dialog. The order of the three addWidget calls fixes the
// indexes that OnOK and OnBack pass to setCurrentIndex.
CWizardDlg::CWizardDlg(HarnelContext& context, CWelcomeDlg* welcome)
    : QDialog(welcome), context_(context), welcome_(welcome), pages_(new QStackedWidget(this)) {
    setWindowIcon(InstallerIcon());
    setWindowTitle(Q(Format(u"安装 %s", context_.head.product)));
    setFixedSize(503, 360);
    // The pages fill the top 314 pixels of the fixed 360, and the buttons sit in the strip below
    // them at y 324.
    pages_->setGeometry(0, 0, 503, 314);
    pages_->addWidget(MakeLicensePage());
    pages_->addWidget(MakeFolderPage());
    progress_ = new RunPanel(QStringLiteral("正在安装"),
                             WithProduct(u"“《%%》”正在安装，请等待...", context_.head.product),
                             true, nullptr);
    progress_->setObjectName(QString::number(kIdProgressPage));
    pages_->addWidget(progress_);

    back_ = Button(this, kIdBack, QStringLiteral("<< 上一步(&P)"));
    back_->setGeometry(190, 324, 100, 26);
    ok_ = Button(this, kIdOk, QStringLiteral("我接受(&A)"));
    ok_->setGeometry(300, 324, 100, 26);
    ok_->setDefault(true);
    cancel_ = Button(this, kIdCancel, QStringLiteral("取消"));
    cancel_->setGeometry(410, 324, 80, 26);
    connect(ok_, &QPushButton::clicked, this, &CWizardDlg::OnOK);
    connect(back_, &QPushButton::clicked, this, &CWizardDlg::OnBack);
    connect(cancel_, &QPushButton::clicked, this, &CWizardDlg::reject);
    // With AutoNext, the first OnOK is queued rather than called, so it runs after construction
    // and moves past the licence page without a click.
    if (context_.AutoNext())
        QTimer::singleShot(0, this, &CWizardDlg::OnOK);
}

QWidget* CWizardDlg::MakeLicensePage() {
    QVBoxLayout* layout = nullptr;
    QWidget* page =
        Page(kIdLicensePage, QStringLiteral("许可证协议"),
             WithProduct(u"在安装“《%%》”前，请阅读本授权协议。", context_.head.product), layout);
    auto* text = new QPlainTextEdit(page);
    text->setObjectName(QString::number(kIdLicenseText));
    text->setReadOnly(true);
    std::vector<std::u16string> lines;
    std::u16string error;
    ReadAllLines(context_.InstallerFolder() / "License.txt", lines, error);
    std::u16string shown;
    // Each line read is given a CR LF, so the page shows the file's lines in order, one per row.
    for (const std::u16string& line : lines)
        shown += line + u"\r\n";
    text->setPlainText(Q(shown));
    layout->addWidget(text, 1);
    return page;
}

QWidget* CWizardDlg::MakeFolderPage() {
    const std::u16string& product = context_.head.product;
    QVBoxLayout* layout = nullptr;
    QWidget* page = Page(kIdFolderPage, QStringLiteral("选择安装位置"),
                         WithProduct(u"选择“《%%》”的安装文件夹。", product), layout);
    auto* about = new QLabel(
        WithProduct(u"安装程序将把“《%%》”安装到如下文件夹。\n要选择其它文件夹，请单击[浏览]，"
                    u"单击[下一步(N)]继续安装进程。",
                    product),
        page);
    about->setObjectName(QString::number(kIdStatus));
    about->setWordWrap(true);
    layout->addWidget(about);
    auto* group = new QGroupBox(QStringLiteral("选择目标文件夹"), page);
    auto* row = new QHBoxLayout(group);
    // The field starts with the context's install folder, and CheckFolder puts that value back
    // when the entry is refused.
    folder_ = new QLineEdit(Q(context_.folders.installFolder), group);
    folder_->setObjectName(QString::number(kIdFolder));
    auto* browse = Button(group, kIdBrowse, QStringLiteral("浏览(&B)..."));
    connect(browse, &QPushButton::clicked, this, &CWizardDlg::OnBrowse);
    row->addWidget(folder_, 1);
    row->addWidget(browse);
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

void CWizardDlg::OnBrowse() {
    const QString chosen = wedm::BrowseFolder(this, QStringLiteral("选择安装文件夹"));
    // An empty result leaves the typed text as it was.
    if (!chosen.isEmpty())
        folder_->setText(chosen);
}

bool CWizardDlg::CheckFolder() {
    std::u16string folder = U(folder_->text().trimmed());
    // Trailing slashes are dropped except a lone "/". For example, "/opt/app//" becomes
    // "/opt/app", while "/" stays and then fails UsableFolder on length.
    while (folder.size() > 1 && folder.back() == u'/')
        folder.pop_back();
    if (!UsableFolder(folder)) {
        context_.Warn(kBadFolder);
        folder_->setText(Q(context_.folders.installFolder));
        return false;
    }
    // Only a usable folder reaches the context. Finding an existing setup list only warns, and the
    // result is still true, so the install goes on into that folder.
    context_.folders.installFolder = folder;
    if (std::filesystem::exists(std::filesystem::path(context_.folders.RecordFolder()) /
                                kSetupList))
        context_.Warn(kAlreadyInstalled);
    return true;
}

void CWizardDlg::OnOK() {
    // Steps 0 and 1 are the licence and folder pages, step 2 is the running or finished install,
    // and step 3 means the wizard has ended.
    switch (step_) {
        case 0:
            ok_->setText(QStringLiteral("下一步(&N) >>"));
            pages_->setCurrentIndex(1);
            step_ = 1;
            break;
        case 1:
            // A refused folder keeps the wizard on the folder page at step 1.
            if (!CheckFolder())
                return;
            pages_->setCurrentIndex(2);
            // With all three buttons off there is no back or cancel during the install, and reject
            // ignores Escape at step 2 as well.
            back_->setEnabled(false);
            ok_->setEnabled(false);
            cancel_->setEnabled(false);
            step_ = 2;
            // The callback is tested for being set before it is called, and a running instance
            // only warns.
            if (context_.mainProgramRunning && context_.mainProgramRunning())
                context_.Warn(kOldInstanceRunning);
            QTimer::singleShot(200, this, &CWizardDlg::RunSequence);
            break;
        case 2:
            // StartFinishTimer is called before show, so the welcome dialog returns as the finish
            // page rather than the welcome page.
            step_ = 3;
            welcome_->StartFinishTimer();
            welcome_->show();
            accept();
            break;
        default:
            break;
    }
}

void CWizardDlg::OnBack() {
    switch (step_) {
        // Back from the licence page returns to the welcome dialog by accepting the wizard.
        case 0:
            ok_->setText(QStringLiteral("我接受(&A)"));
            welcome_->show();
            accept();
            break;
        case 1:
            pages_->setCurrentIndex(0);
            step_ = 0;
            break;
        case 2:
            pages_->setCurrentIndex(1);
            step_ = 1;
            break;
        default:
            break;
    }
}

void CWizardDlg::reject() {
    // Escape or Cancel at any other step ends the wizard and the welcome dialog together, which
    // ends the whole run.
    if (step_ == 2)
        return;  // the sequence cannot be cancelled
    QDialog::reject();
    welcome_->reject();
}

void CWizardDlg::RunSequence() {
    // The sequence gets the context's notifier, profiles and starter by reference, with the
    // progress page as the place its lines go.
    RunServices services{*context_.notifier, *context_.profiles, *context_.starter, *progress_};
    RunInstallSequence(context_.Place(), services);
    if (context_.head.reboot)
        progress_->AddLine(Format(kLogSkipped, std::u16string_view(u"[REBOOT] YES")));
    ok_->setEnabled(true);
    // This is queued with step_ still at 2, so OnOK takes the finish branch.
    QTimer::singleShot(0, this, &CWizardDlg::OnOK);
}

}  // namespace harnel
