/*
 * Builds the code settings page, moves values between the settings record, the page's fields and
 * its controls, and checks them before they are stored. The constructor lays out the controls,
 * connects every edit, the combo and both check boxes to OnChanged, and then calls OnInitDialog,
 * which copies the record into the page fields and shows them. OnInitDialog sets ready last, so
 * the text changes it causes do not set changed. SaveSettings runs only when changed is set. It
 * reads the controls back through DoDataExchange(true), then copies the page values into the
 * record and writes it to the database.
 */
#include "JQ/code/ui/code_setting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "JQ/code/bcode.h"
#include "JQ/code/ui/dialog_data.h"
#include "JQ/code/ui/folder_chooser.h"
#include "JQ/settings/sys_settings.h"
#include "platform/qt/qt_text.h"
#include "wedm/notifier.h"

namespace jq {
namespace {

using wedm::Q;

// Gives the edit its id as object name, puts the label in column 0 and the edit in column 1 of the
// given row.
QLineEdit* AddEdit(QGridLayout* grid, int row, const char16_t* label, int id, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    grid->addWidget(new QLabel(Q(label), parent), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// What the page tells of a line-number format the code file writer would not use; empty for
// one it uses.
std::u16string_view LineNumberFormatRefusal(std::u16string_view format) {
    // kUsable breaks out and ends in the empty return; each refusal maps to the text shown to the
    // operator.
    switch (CheckLineNumberFormat(format)) {
        case LineNumberFormatCheck::kUsable:
            break;
        case LineNumberFormatCheck::kTooLong:
            return u"代码序号格式请输入不超过 19 个字符。";
        // Broken into lines: the box is as wide as its longest line, and one line of these
        // would stretch it over the dialog's OK and Cancel.
        case LineNumberFormatCheck::kNoNumberFormat:
            return u"代码序号格式须为文字加一个整数序号，如 N%5d:。\n"
                   u"序号只能写作 %d，\n"
                   u"可带 -、+、0 或空格及不超过 20 的宽度；\n"
                   u"文字中的 % 写作 %%。";
        case LineNumberFormatCheck::kReadsAsCode:
            return u"这个代码序号格式写出的行号会被当作代码的一部分，\n"
                   u"存盘的代码将无法读回。\n"
                   u"请改用其他格式（例如 N%5d:）。";
    }
    // An empty view means the format is accepted, and DoDataExchange tests for exactly that.
    return {};
}

}  // namespace

CCodeSetting::CCodeSetting(CSysSettings& settings, CAdoDatabase& db, wedm::Notifier& notifier,
                           QWidget* parent)
    : QWidget(parent), settings_(settings), db_(db), notifier_(notifier) {
    setObjectName(QString::number(kIdd));
    auto* grid = new QGridLayout(this);

    folder_ = new QLineEdit(this);
    folder_->setObjectName(QString::number(kIdcDefaultFolder));
    folder_->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QString::number(kIdcBrowseFolder));
    grid->addWidget(new QLabel(Q(u"默认代码路径"), this), 0, 0);
    grid->addWidget(folder_, 0, 1);
    grid->addWidget(browse, 0, 2);

    maxArcRadius_ = AddEdit(grid, 1, u"最大圆弧半径", kIdcMaxArcRadius, this);
    fitPrecision_ = AddEdit(grid, 2, u"代码拟合精度", kIdcFitPrecision, this);
    optimisePrecision_ = AddEdit(grid, 3, u"代码优化精度", kIdcOptimisePrecision, this);
    max4BRadius_ = AddEdit(grid, 4, u"4B最大补偿半径", kIdcMax4BRadius, this);
    // No length limit on the edit: a longer format pasted or typed is told on OK, not cut.
    lineNumberFormat_ = AddEdit(grid, 5, u"代码序号格式", kIdcLineNumberFormat, this);

    fileFormat_ = new QComboBox(this);
    fileFormat_->setObjectName(QString::number(kIdcFileFormat));
    fileFormat_->addItem(Q(u"完整格式"));
    fileFormat_->addItem(Q(u"简洁格式"));
    grid->addWidget(new QLabel(Q(u"代码存盘格式"), this), 6, 0);
    grid->addWidget(fileFormat_, 6, 1);

    keepZeros_ = new QCheckBox(Q(u"BX、BY不全为零"), this);
    keepZeros_->setObjectName(QString::number(kIdcKeepZeros));
    tempFile_ = new QCheckBox(Q(u"用中间文件传递代码"), this);
    tempFile_->setObjectName(QString::number(kIdcTempFile));
    grid->addWidget(keepZeros_, 7, 0, 1, 3);
    grid->addWidget(tempFile_, 8, 0, 1, 3);
    // Rows 0 to 8 hold the controls; the stretch on row 9 keeps them at the top when the page is
    // taller.
    grid->setRowStretch(9, 1);

    // Connected before OnInitDialog fills them, so OnChanged has to ignore the text set while
    // ready is still 0.
    for (QLineEdit* edit : {maxArcRadius_, optimisePrecision_, max4BRadius_, fitPrecision_, folder_,
                            lineNumberFormat_}) {
        connect(edit, &QLineEdit::textChanged, this, &CCodeSetting::OnChanged);
    }
    connect(fileFormat_, &QComboBox::currentIndexChanged, this, &CCodeSetting::OnChanged);
    // clicked, unlike toggled, is not sent by setChecked, so filling or resetting these boxes
    // never reaches OnChanged.
    connect(keepZeros_, &QCheckBox::clicked, this, &CCodeSetting::OnChanged);
    connect(tempFile_, &QCheckBox::clicked, this, &CCodeSetting::OnChanged);
    connect(browse, &QPushButton::clicked, this, &CCodeSetting::OnBrowseFolder);

    OnInitDialog();
}

CCodeSetting::~CCodeSetting() = default;

void CCodeSetting::OnInitDialog() {
    // The record keeps this precision times 1000; for example a stored 6 shows as 0.006.
    de = settings_.de / 1000.0;
    mr = settings_.mr;
    dp = settings_.dp;
    mrf = settings_.mrf;
    lineNumberFormat = settings_.od;
    fileFormat = settings_.f;
    // Fills the four number edits, the format edit and the combo; the check boxes and folder are
    // set here directly.
    DoDataExchange(false);
    keepZeros_->setChecked(settings_.zeroField != 0);
    tempFile_->setChecked(settings_.tmp != 0);
    folder_->setText(QString::fromStdU16String(settings_.dir));
    ready = 1;
}

// The four edit and value pairs are listed in the same order in both directions. When saving, the
// first entry that fails also gets the focus.
bool CCodeSetting::DoDataExchange(bool save) {
    struct Binding {
        QLineEdit* edit;
        double* value;
    };
    const Binding doubles[] = {{optimisePrecision_, &de},
                               {maxArcRadius_, &mr},
                               {fitPrecision_, &dp},
                               {max4BRadius_, &mrf}};
    if (!save) {
        // Any stored value other than 1 shows the first item.
        fileFormat_->setCurrentIndex(fileFormat == 1 ? 1 : 0);
        for (const Binding& b : doubles) {
            b.edit->setText(DoubleText(*b.value));
        }
        lineNumberFormat_->setText(QString::fromStdU16String(lineNumberFormat));
        return true;
    }
    // Values go into a scratch array first, so a refused entry, or a refused format after them,
    // leaves every page field as it was.
    double read[4];
    for (size_t i = 0; i < std::size(doubles); ++i) {
        if (!ReadDouble(doubles[i].edit->text(), read[i])) {
            notifier_.Show(kEnterNumber, wedm::kMbIconExclamation);
            doubles[i].edit->setFocus();
            return false;
        }
    }
    const QString format = lineNumberFormat_->text();
    if (const std::u16string_view refusal = LineNumberFormatRefusal(format.toStdU16String());
        !refusal.empty()) {
        notifier_.Show(refusal, wedm::kMbIconExclamation);
        lineNumberFormat_->setFocus();
        return false;
    }
    for (size_t i = 0; i < std::size(doubles); ++i) {
        *doubles[i].value = read[i];
    }
    lineNumberFormat = format.toStdU16String();
    // currentIndex is -1 when no item is selected; that is stored as 0.
    fileFormat = fileFormat_->currentIndex() < 0 ? 0 : fileFormat_->currentIndex();
    return true;
}

void CCodeSetting::OnChanged() {
    // Ignores the signals sent while OnInitDialog fills the controls, so only the operator's edits
    // mark the page.
    if (ready) {
        changed = 1;
    }
}

void CCodeSetting::OnBrowseFolder() {
    std::u16string path;
    if (BrowseForFolder(path, u"设置代码保存默认文件夹", this)) {
        folder_->setText(QString::fromStdU16String(path));
        // Set here as well as by the folder edit's textChanged, so a chosen folder always counts
        // as a change.
        changed = 1;
    }
}

void CCodeSetting::SetDefaults() {
    // The record is reset at once, including its precision in thousandths (6.0); the page fields
    // below hold the same defaults in mm (0.006).
    settings_.mr = 1000.0;
    settings_.de = 6.0;
    settings_.mrf = 10000.0;
    settings_.dp = 0.001;
    settings_.f = 0;
    settings_.zeroField = 0;
    settings_.tmp = 0;
    settings_.dir.clear();

    mr = 1000.0;
    de = 0.006;
    mrf = 10000.0;
    dp = 0.001;
    fileFormat = 0;
    lineNumberFormat = u"N%5d:";
    DoDataExchange(false);
    keepZeros_->setChecked(false);
    tempFile_->setChecked(false);
    folder_->clear();
    // Marks the page so the next SaveSettings writes the defaults and the shown format, even if
    // the operator touches nothing else.
    changed = 1;
}

bool CCodeSetting::SaveSettings() {
    // With nothing changed, nothing is read back or checked, and the record stays as it is.
    if (!changed) {
        return true;
    }
    if (!DoDataExchange(true)) {
        return false;
    }
    settings_.mr = mr;
    settings_.mrf = mrf;
    // A value outside the advised range is only reported and not stored, so the record keeps its
    // old value while the other fields are still saved. For example, 0.005 is stored as 5, but
    // 0.01 gives the notice and the old value stays. The bounds are slightly wider than the text
    // says.
    if (de < 0.00099 || de > 0.0091) {
        notifier_.Show(u"代码优化精度建议取0.001至0.009之间的值", wedm::kMbIconInformation);
    } else {
        settings_.de = de * 1000.0;
    }
    // Same as above, except that the fit precision is stored in mm as entered.
    if (dp < 0.001 || dp > 0.02) {
        notifier_.Show(u"代码拟合精度建议取0.001至0.02之间的值", wedm::kMbIconInformation);
    } else {
        settings_.dp = dp;
    }
    settings_.zeroField = keepZeros_->isChecked() ? 1 : 0;
    settings_.tmp = tempFile_->isChecked() ? 1 : 0;
    settings_.f = fileFormat;
    settings_.dir = folder_->text().toStdU16String();
    settings_.od = lineNumberFormat;
    // When the write fails, the record in memory already holds the new values; false keeps the
    // dialog open.
    if (!settings_.SaveCodeSettings(db_)) {
        notifier_.Show(kSettingsNotSaved, wedm::kMbIconExclamation);
        return false;
    }
    return true;
}

}  // namespace jq
