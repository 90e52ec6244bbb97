/*
 * Runs the install or the removal in a dialog. RunDialog lays out a fixed-size window with a
 * progress panel and start and cancel buttons, then starts the run by itself after a delay. OnOK
 * is the single entry point, reached from the timer or a click. Each subclass supplies Run, which
 * calls its sequence with the context's services and the panel.
 */
#include "Harnel/run_dialogs.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Harnel/list_head.h"
#include "Harnel/qt_services.h"
#include "Harnel/run_panel.h"
#include "Harnel/sequences.h"
#include "Harnel/texts.h"
#include "Harnel/welcome_dlg.h"

namespace harnel {

RunDialog::RunDialog(HarnelContext& context, const QString& caption, const QString& title,
                     std::u16string_view text, bool italicTitle, bool withIcon, int delayMs,
                     QWidget* parent)
    : QDialog(parent),
      context_(context),
      panel_(new RunPanel(title, WithProduct(text, context.head.product), withIcon, this)),
      ok_(new QPushButton(QStringLiteral("开始"), this)) {
    setWindowIcon(InstallerIcon());
    setWindowTitle(caption);
    setFixedSize(503, 360);
    panel_->setGeometry(0, 0, 503, 314);
    // The title widget is found by its numeric object name, which the panel has to give it.
    panel_->findChild<QWidget*>(QString::number(kIdTitle))->setFont(TitleFont(italicTitle));
    ok_->setObjectName(QString::number(kIdOk));
    ok_->setGeometry(300, 324, 100, 26);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QString::number(kIdCancel));
    cancel->setGeometry(410, 324, 80, 26);
    panel_->onFinished = [this] { ok_->setText(QStringLiteral("完成")); };
    connect(ok_, &QPushButton::clicked, this, &RunDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (!started_)
            reject();
    });
    // The timer starts the work without a click. started_ makes any later click or timer shot do
    // nothing, and Cancel closes the dialog only before the run begins.
    QTimer::singleShot(delayMs, this, &RunDialog::OnOK);
}

void RunDialog::OnOK() {
    if (started_)
        return;
    started_ = true;
    ok_->setEnabled(false);
    RunServices services{*context_.notifier, *context_.profiles, *context_.starter, *panel_};
    // Run blocks until the sequence ends. Its result is kept in succeeded_, and the dialog then
    // closes as accepted whatever that result is.
    succeeded_ = Run(services);
    ok_->setText(QStringLiteral("完成"));
    accept();
}

CUnpackDlg::CUnpackDlg(HarnelContext& context, QWidget* parent)
    : RunDialog(context, Q(Format(u"安装 %s", context.head.product)), QStringLiteral("正在安装"),
                u"“《%%》”正在安装，请等待...", true, false, 1000, parent) {}

bool CUnpackDlg::Run(RunServices& services) {
    return RunUnpackSequence(context_.Place(), services);
}

CUninstallDlg::CUninstallDlg(HarnelContext& context, QDialog* welcome)
    : RunDialog(context, Q(Format(u"卸载 %s", context.head.product)), QStringLiteral("正在卸载"),
                u"“《%%》”正在删除安装，请等待...", false, true, 100, welcome),
      welcome_(welcome) {
    // The removal starts by itself; it is not started again by hand.
    ok_->setEnabled(false);
}

bool CUninstallDlg::Run(RunServices& services) {
    const bool done = RunUninstallSequence(context_.Place(), services);
    // The welcome dialog, which is this dialog's parent, is closed after the removal whether or
    // not it succeeded.
    welcome_->accept();
    return done;
}

}  // namespace harnel
