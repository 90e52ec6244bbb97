/*
 * Builds the first dialog of the installer and uninstaller. The constructor reads the list head
 * into the shared context and picks uninstall mode when the program file's stem is UNINSTALL in
 * any ASCII letter case. OnOK then opens the uninstall dialog, or hides this dialog and runs the
 * wizard. Once StartFinishTimer has switched the dialog to its finish page, OnOK instead starts
 * the offered help and program and closes. context_ carries the folders and list head that the
 * other dialogs share.
 */
#include "Harnel/welcome_dlg.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "Harnel/qt_services.h"
#include "Harnel/run_dialogs.h"
#include "Harnel/run_panel.h"
#include "Harnel/sequences.h"
#include "Harnel/texts.h"
#include "Harnel/wizard_dlg.h"

namespace harnel {
namespace {

// The numeric id becomes the object name, so a widget can be looked up by its id.
QLabel* Label(QWidget* parent, int id, const QString& text, QRect place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    label->setGeometry(place);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* Button(QWidget* parent, int id, const QString& text, QRect place) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setGeometry(place);
    return button;
}

}  // namespace

// A vertical gradient with a line and a translucent band, drawn at whatever size is given. It
// serves both as the 164×314 side picture and as the 32×32 icon.
QPixmap SidePicture(QSize size) {
    QPixmap picture(size);
    QPainter p(&picture);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, QColor(0x1E, 0x4E, 0x8C));
    fill.setColorAt(1, QColor(0x8C, 0xB4, 0xE6));
    p.fillRect(picture.rect(), fill);
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0xC0), 3));
    // A wire through a workpiece, the suite's sign.
    p.drawLine(size.width() / 3, size.height() / 5, size.width() * 2 / 3, size.height() * 4 / 5);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 0x50));
    p.drawRect(size.width() / 6, size.height() * 2 / 5, size.width() * 2 / 3, size.height() / 5);
    return picture;
}

QIcon InstallerIcon() {
    return QIcon(SidePicture(QSize(32, 32)));
}

CWelcomeDlg::CWelcomeDlg(HarnelContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    Build();
    std::u16string error;
    // If reading fails with no error text, the generic missing-list warning is shown. Either way
    // ready_ stays false and no mode is applied.
    if (!ReadListHead(context_.InstallerFolder() / kSetupList, context_.folders, *context_.profiles,
                      context_.head, error)) {
        context_.Warn(error.empty() ? kListMissing : std::u16string_view(error));
        return;
    }
    const std::u16string stem = context_.programFile.stem().u16string();
    // stem() drops the extension, so "Uninstall.exe" matches as well as "uninstall".
    uninstall_ = UpperAscii(stem) == u"UNINSTALL";
    if (uninstall_) {
        if (!TakeUninstallMode())
            return;
    } else {
        TakeInstallMode();
    }
    ready_ = true;
    // The zero delay posts OnOK to the event loop, so it runs only after construction has finished
    // and the loop is running.
    if (context_.AutoNext())
        QTimer::singleShot(0, this, &CWelcomeDlg::OnOK);
}

int CWelcomeDlg::Run() {
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    show();
    // The loop quits on finished, so this blocks until accept or reject. result() then reports
    // which one happened.
    loop.exec(QEventLoop::DialogExec);
    return result();
}

void CWelcomeDlg::Build() {
    setWindowIcon(InstallerIcon());
    setWindowTitle(QStringLiteral("欢迎安装"));
    setFixedSize(503, 360);
    auto* picture = new QLabel(this);
    picture->setObjectName(QString::number(kIdPicture));
    picture->setGeometry(0, 0, 164, 314);
    picture->setPixmap(SidePicture(picture->size()));
    title_ = Label(this, kIdTitle, QStringLiteral("欢迎安装"), QRect(180, 16, 310, 28));
    title_->setFont(TitleFont(true));
    intro_ = Label(this, kIdIntro, QStringLiteral("简介"), QRect(180, 60, 310, 200));
    // text_ occupies the same area as intro_, and only one of the two is shown at a time.
    text_ = Label(this, kIdText, {}, QRect(180, 60, 310, 60));
    text_->hide();
    runProgram_ = new QCheckBox(this);
    runProgram_->setObjectName(QString::number(kIdRunProgram));
    runProgram_->setGeometry(180, 140, 310, 22);
    runProgram_->hide();
    readHelp_ = new QCheckBox(QStringLiteral("阅读帮助主题"), this);
    readHelp_->setObjectName(QString::number(kIdReadHelp));
    readHelp_->setGeometry(180, 168, 310, 22);
    readHelp_->hide();
    ok_ = Button(this, kIdOk, QStringLiteral("下一步(&N) >>"), QRect(300, 324, 100, 26));
    ok_->setDefault(true);
    cancel_ = Button(this, kIdCancel, QStringLiteral("取消"), QRect(410, 324, 80, 26));
    connect(ok_, &QPushButton::clicked, this, &CWelcomeDlg::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool CWelcomeDlg::TakeUninstallMode() {
    const std::u16string& product = context_.head.product;
    title_->setText(Q(Format(u"感谢使用 %s", product)));
    setWindowTitle(Q(Format(u"卸载 %s", product)));
    intro_->hide();
    text_->show();
    // The install folder is derived from where the uninstaller sits. If none is found, the
    // missing-list warning is shown and false is returned, leaving ready_ unset.
    const std::optional<std::u16string> folder =
        InstallFolderAbove(context_.InstallerFolder().u16string());
    if (!folder) {
        context_.Warn(kListMissing);
        return false;
    }
    context_.folders.installFolder = *folder;
    text_->setText(Q(Format(u"点击“开始按钮”安装程序将删除《%s》在你电脑上的安装。", product)));
    ok_->setText(QStringLiteral("开始"));
    return true;
}

void CWelcomeDlg::TakeInstallMode() {
    const std::u16string& product = context_.head.product;
    title_->setText(Q(Format(u"欢迎安装 %s", product)));
    setWindowTitle(Q(Format(u"安装 %s", product)));
    text_->setText(
        WithProduct(u"安装程序已经成功创建了软件“《%%》”在桌面上的启动快捷方式。", product));
    runProgram_->setText(WithProduct(u"运行%%", product));
    intro_->setText(Q(context_.head.intro));
}

void CWelcomeDlg::OnOK() {
    // finished_ is set only by OnFinish, so this branch runs only on the finish page. Each file is
    // started only if the head names it and OfferedFile accepts it for the install folder.
    if (finished_) {
        const std::u16string& folder = context_.folders.installFolder;
        if (readHelp_->isChecked()) {
            if (auto help = OfferedFile(context_.head.helpFile, folder))
                context_.starter->Start(help->u16string(), folder);
            QThread::msleep(100);
        }
        if (runProgram_->isChecked()) {
            QThread::msleep(100);
            if (auto program = OfferedFile(context_.head.appExe, folder))
                context_.starter->Start(program->u16string(), folder);
        }
        accept();
        return;
    }
    if (uninstall_) {
        // The uninstall dialog runs modally on top of this one. Control returns here with the
        // welcome dialog still shown.
        CUninstallDlg removal(context_, this);
        removal.exec();
        return;
    }
    CWizardDlg wizard(context_, this);
    // The welcome dialog is hidden while the wizard runs.
    hide();
    wizard.exec();
}

void CWelcomeDlg::StartFinishTimer() {
    // Neither button takes Enter until the page is made: with its own button off, Enter would
    // go to "取消", which then has the focus, and end the program unfinished.
    ok_->setEnabled(false);
    cancel_->setEnabled(false);
    QTimer::singleShot(100, this, &CWelcomeDlg::OnFinish);
}

void CWelcomeDlg::OnFinish() {
    // The next OnOK now takes the finish branch. Each checkbox is shown and pre-checked only when
    // the head names its file.
    finished_ = true;
    ok_->setText(QStringLiteral("完成"));
    title_->setText(QStringLiteral("安装已完成"));
    intro_->hide();
    text_->show();
    cancel_->setEnabled(false);
    // A restart has no part in installing here; the install log said so.
    runProgram_->setVisible(!context_.head.appExe.empty());
    runProgram_->setChecked(!context_.head.appExe.empty());
    readHelp_->setVisible(!context_.head.helpFile.empty());
    readHelp_->setChecked(!context_.head.helpFile.empty());
    ok_->setEnabled(true);
}

}  // namespace harnel
