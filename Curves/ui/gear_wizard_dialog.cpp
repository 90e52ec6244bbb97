/*
 * Implements a two-page gear wizard inside the curve dialog. The first page holds gear kind,
 * teeth, pressure angle, module, profile shift and either the coefficient or the diameter pair,
 * deriving the other pair through RecalculateGearData. The second page holds fillets, effective
 * teeth and start angle. OK on the first page checks the teeth, carries teeth, kind and module
 * over and saves the first page's entries; OK on the second builds the outline into the curves
 * layer, and Back returns to the first page and empties that layer.
 */
#include "Curves/ui/gear_wizard_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Curves/curve_profile.h"
#include "Curves/curves_module.h"
#include "Curves/edit_number.h"
#include "Curves/rack.h"
#include "Curves/ui/curve_export.h"
#include "Curves/ui/curve_pictures.h"
#include "curve_preview/ui/curve_picture.h"

namespace curves {

namespace {

constexpr const char16_t* kSection = u"Gear";
// Default fillet radius as a fraction of the module: with module 2, PrepareFillets offers 0.66.
constexpr double kFilletPerModule = 0.33;

// Joins a kind and an id, so ("edit", 7) gives "edit7"; Edit and Radio find widgets again by these
// names, so an id must not repeat within a kind on one page.
QString IdName(const char* kind, int id) {
    return QStringLiteral("%1%2").arg(kind).arg(id);
}

// Appends a label and edit row below the rows already in grid, label in column 0 and edit in
// column 1, both parented to owner so findChild on owner can find the edit again.
QLineEdit* NewEdit(QWidget* owner, QGridLayout* grid, int id, const QString& label) {
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(IdName("edit", id));
    auto* text = new QLabel(label, owner);
    text->setBuddy(edit);
    const int row = grid->rowCount();
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

void SetEditText(QLineEdit* edit, double value) {
    edit->setText(QString::fromStdString(FormatEditNumber(value)));
}

// A count as the framework's unsigned exchange reads it.
bool ReadCount(const QLineEdit* edit, unsigned long& value) {
    return ParseEditCount(edit->text().toStdString(), value);
}

}  // namespace

// ---- First page -------------------------------------------------------------------------

CDGearA::CDGearA(CDGear* wizard) : QWidget(wizard), wizard_(wizard) {
    // The basic parameters span both columns; below them the coefficient pair sits on the left and
    // the diameter pair on the right, each headed by its mode radio.
    auto* grid = new QGridLayout(this);
    auto* basics = new QGroupBox(QStringLiteral("基本参数"), this);
    auto* basicsGrid = new QGridLayout(basics);
    AddRadio(basicsGrid, 0, 0, kIdcExternal, QStringLiteral("外齿轮"));
    AddRadio(basicsGrid, 0, 1, kIdcInternal, QStringLiteral("内齿轮"));
    AddEdit(basicsGrid, kIdcTeeth, QStringLiteral("齿数    "));
    AddEdit(basicsGrid, kIdcPressureAngle, QStringLiteral("压力角"));
    AddEdit(basicsGrid, kIdcModule, QStringLiteral("模数"));
    AddEdit(basicsGrid, kIdcProfileShift, QStringLiteral("变位系数"));
    grid->addWidget(basics, 0, 0, 1, 2);
    auto* coefficients = new QGridLayout;
    AddRadio(coefficients, 0, 0, kIdcCoefficientMode, QStringLiteral("参数一"));
    AddEdit(coefficients, kIdcAddendum, QStringLiteral("齿顶高系数"));
    AddEdit(coefficients, kIdcClearance, QStringLiteral("齿顶隙系数"));
    grid->addLayout(coefficients, 1, 0);
    auto* diameters = new QGridLayout;
    AddRadio(diameters, 0, 0, kIdcDiameterMode, QStringLiteral("参数二"));
    AddEdit(diameters, kIdcTipDiameter, QStringLiteral("齿顶圆直径"));
    AddEdit(diameters, kIdcRootDiameter, QStringLiteral("齿根圆直径"));
    grid->addLayout(diameters, 1, 1);
    // Each choice is a group of its own: left to the radios' automatic exclusivity, the
    // mode radios would take the gear kind's checked radio in the group box for theirs.
    const std::pair<int, int> choices[] = {{kIdcExternal, kIdcInternal},
                                           {kIdcCoefficientMode, kIdcDiameterMode}};
    for (const auto& [first, second] : choices) {
        auto* choice = new QButtonGroup(this);
        choice->addButton(Radio(first));
        choice->addButton(Radio(second));
    }

    // Only user clicks reach these handlers: setChecked in OnInitDialog and ChooseCoefficientMode
    // emits no clicked signal.
    connect(Radio(kIdcExternal), &QRadioButton::clicked, this, [this] { OnKind(true); });
    connect(Radio(kIdcInternal), &QRadioButton::clicked, this, [this] { OnKind(false); });
    connect(Radio(kIdcCoefficientMode), &QRadioButton::clicked, this,
            [this] { OnMode(kCoefficientMode); });
    connect(Radio(kIdcDiameterMode), &QRadioButton::clicked, this,
            [this] { OnMode(kDiameterMode); });
    // Programmatic setText also emits textChanged; ShowValue clears initialised_ around its writes
    // so OnEditChange ignores them.
    for (int id : {kIdcTeeth, kIdcPressureAngle, kIdcModule, kIdcProfileShift, kIdcAddendum,
                   kIdcClearance, kIdcTipDiameter, kIdcRootDiameter}) {
        connect(Edit(id), &QLineEdit::textChanged, this, [this, id] { OnEditChange(id); });
    }
}

QLineEdit* CDGearA::AddEdit(QGridLayout* grid, int id, const QString& label) {
    return NewEdit(this, grid, id, label);
}

QRadioButton* CDGearA::AddRadio(QGridLayout* grid, int row, int column, int id,
                                const QString& label) {
    auto* radio = new QRadioButton(label, this);
    radio->setObjectName(IdName("radio", id));
    grid->addWidget(radio, row, column);
    return radio;
}

QLineEdit* CDGearA::Edit(int id) const {
    return findChild<QLineEdit*>(IdName("edit", id));
}

QRadioButton* CDGearA::Radio(int id) const {
    return findChild<QRadioButton*>(IdName("radio", id));
}

// Maps an edit id to the GearData field it edits; teeth and any other id give null, so
// OnEditChange must handle teeth before calling this.
double* CDGearA::Value(int id) {
    switch (id) {
        case kIdcPressureAngle:
            return &data_.alpha;
        case kIdcModule:
            return &data_.m;
        case kIdcProfileShift:
            return &data_.x;
        case kIdcAddendum:
            return &data_.ha;
        case kIdcClearance:
            return &data_.c;
        case kIdcTipDiameter:
            return &data_.da;
        case kIdcRootDiameter:
            return &data_.df;
        default:
            return nullptr;
    }
}

// Restores the earlier flag instead of setting it true, so writes made during OnInitDialog, before
// initialisation, still leave it false.
void CDGearA::ShowValue(int id, double value) {
    const bool was = initialised_;
    initialised_ = false;
    SetEditText(Edit(id), value);
    initialised_ = was;
}

// Only the pair of the active mode can be typed in; the other pair is derived and shown by
// Recalculate.
void CDGearA::EnableModeBoxes() {
    const bool coefficients = mode_ == kCoefficientMode;
    Edit(kIdcAddendum)->setEnabled(coefficients);
    Edit(kIdcClearance)->setEnabled(coefficients);
    Edit(kIdcTipDiameter)->setEnabled(!coefficients);
    Edit(kIdcRootDiameter)->setEnabled(!coefficients);
}

// Each value starts from its current setting and is handed to the profile readers, which fill it
// from the Gear section.
void CDGearA::OnInitDialog() {
    wedm::ProfileAsRead* host = wizard_->Host();
    int32_t teeth = static_cast<int32_t>(data_.z);
    int32_t external = data_.external ? 1 : 0;
    int32_t mode = mode_;
    ReadProfileInt(host, kSection, u"z", teeth);
    ReadProfileInt(host, kSection, u"t1", external);
    ReadProfileInt(host, kSection, u"t2", mode);
    ReadProfileDouble(host, kSection, u"moudle", data_.m);
    ReadProfileDouble(host, kSection, u"gear1", data_.alpha);
    ReadProfileDouble(host, kSection, u"gear2", data_.x);
    data_.z = static_cast<uint32_t>(teeth);
    data_.external = external != 0;
    // Any saved mode other than the coefficient mode is taken as the diameter mode.
    mode_ = mode == kCoefficientMode ? kCoefficientMode : kDiameterMode;

    Edit(kIdcTeeth)->setText(QString::number(data_.z));
    Radio(data_.external ? kIdcExternal : kIdcInternal)->setChecked(true);
    Radio(mode_ == kCoefficientMode ? kIdcCoefficientMode : kIdcDiameterMode)->setChecked(true);
    ShowValue(kIdcModule, data_.m);
    ShowValue(kIdcPressureAngle, data_.alpha);
    ShowValue(kIdcProfileShift, data_.x);
    EnableModeBoxes();
    // Diameters from the coefficients, then the coefficients back from those diameters, so
    // all four boxes are filled whichever mode is on.
    Recalculate(kCoefficientMode);
    Recalculate(kDiameterMode);
    initialised_ = true;
}

// Derives the inactive pair from the active one and shows it: tip and root diameters in
// coefficient mode, addendum and clearance coefficients otherwise. A result off the standard
// coefficients clears the standard box, and every call sets modified_, including the two in
// OnInitDialog.
void CDGearA::Recalculate(int mode) {
    RecalculateGearData(data_, mode);
    if (mode == kCoefficientMode) {
        ShowValue(kIdcTipDiameter, data_.da);
        ShowValue(kIdcRootDiameter, data_.df);
    } else {
        ShowValue(kIdcAddendum, data_.ha);
        ShowValue(kIdcClearance, data_.c);
    }
    if (!HasStandardCoefficients(data_)) {
        wizard_->UncheckStandard();
    }
    modified_ = true;
}

// Ignored before initialisation and when the kind does not change.
void CDGearA::OnKind(bool external) {
    if (!initialised_ || data_.external == external) {
        return;
    }
    // An internal gear's root circle lies outside its tip circle.
    const bool swap = external ? data_.df > data_.da : data_.da > data_.df;
    // Only in diameter mode are the diameters the user's own values. For example, switching to
    // internal with tip 44 and root 35 swaps them to tip 35 and root 44 before recalculating.
    if (mode_ == kDiameterMode && swap) {
        std::swap(data_.da, data_.df);
        ShowValue(kIdcTipDiameter, data_.da);
        ShowValue(kIdcRootDiameter, data_.df);
    }
    data_.external = external;
    Recalculate();
}

// Changes only which pair is editable; nothing is recalculated until the next edit.
void CDGearA::OnMode(int mode) {
    if (!initialised_) {
        return;
    }
    mode_ = mode;
    EnableModeBoxes();
}

// Called when the standard box is checked; the radio is set programmatically and emits no clicked,
// so mode_ and the enabled boxes are set here directly.
void CDGearA::ChooseCoefficientMode() {
    mode_ = kCoefficientMode;
    Radio(kIdcCoefficientMode)->setChecked(true);
    EnableModeBoxes();
}

void CDGearA::OnEditChange(int id) {
    if (!initialised_) {
        return;
    }
    // A teeth text that does not parse keeps the last count but still recalculates; counts past
    // the 32-bit range are clamped to its maximum.
    if (id == kIdcTeeth) {
        unsigned long teeth = 0;
        if (ReadCount(Edit(id), teeth)) {
            data_.z = static_cast<uint32_t>(
                std::min<unsigned long>(teeth, std::numeric_limits<uint32_t>::max()));
        }
        Recalculate();
        return;
    }
    // Non-null here, since every other connected id maps to a field in Value.
    double& value = *Value(id);
    ParseEditNumber(Edit(id)->text().toStdString(), value);
    // The pressure angle returns before recalculating; its only effect here is that any value
    // other than 20 unchecks the standard box.
    if (id == kIdcPressureAngle) {
        modified_ = true;
        if (std::fabs(data_.alpha - 20) > 1e-7) {
            wizard_->UncheckStandard();
        }
        return;
    }
    // A profile shift further than 1e-5 from zero also leaves the standard gear.
    if (id == kIdcProfileShift && std::fabs(data_.x) > 1e-5) {
        wizard_->UncheckStandard();
    }
    Recalculate();
}

// Checks the teeth box before the first page is left: a non-count, or a count outside
// kMinGearTeeth to kMaxGearTeeth, shows a refusal and returns false so the wizard stays on this
// page.
bool CDGearA::ExchangeTeeth() {
    unsigned long teeth = 0;
    if (!ReadCount(Edit(kIdcTeeth), teeth)) {
        wizard_->Refuse(kPositiveIntegerPrompt);
        return false;
    }
    if (teeth < kMinGearTeeth || teeth > kMaxGearTeeth) {
        wizard_->Refuse(GearTeethRangePrompt());
        return false;
    }
    data_.z = static_cast<uint32_t>(teeth);
    return true;
}

// Each key mirrors one read in OnInitDialog, so the two lists must stay in step; the coefficients
// and diameters are not among them and are derived again on the next init.
void CDGearA::SaveProfile() {
    if (!modified_) {
        return;
    }
    wedm::ProfileAsRead* host = wizard_->Host();
    WriteProfileInt(host, kSection, u"z", static_cast<int32_t>(data_.z));
    WriteProfileInt(host, kSection, u"t1", data_.external ? 1 : 0);
    WriteProfileInt(host, kSection, u"t2", mode_);
    WriteProfileDouble(host, kSection, u"moudle", data_.m);
    WriteProfileDouble(host, kSection, u"gear1", data_.alpha);
    WriteProfileDouble(host, kSection, u"gear2", data_.x);
}

// ---- Second page ------------------------------------------------------------------------

CDGearB::CDGearB(CDGear* wizard) : QWidget(wizard), wizard_(wizard) {
    // The tooth picture stands beside the edits. The fillet and start-angle edits write straight
    // into the public fields through the paired pointers; the effective-teeth edit is read only by
    // ExchangeTeeth.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CurvePicture(PaintGearToothPicture, this), 0, Qt::AlignVCenter);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Pointers into this page's own fields, so they stay valid as long as the connections made
    // below.
    const std::pair<int, double*> values[] = {
        {kIdcTipFillet, &tipFillet},
        {kIdcRootFillet, &rootFillet},
        {kIdcStartAngle, &startAngle},
    };
    AddEdit(grid, kIdcTipFillet, QStringLiteral("齿顶圆弧半径"));
    AddEdit(grid, kIdcRootFillet, QStringLiteral("齿根圆弧半径"));
    AddEdit(grid, kIdcEffectiveTeeth, QStringLiteral("有效齿数"));
    AddEdit(grid, kIdcStartAngle, QStringLiteral("起始角度"));
    for (const auto& [id, value] : values) {
        QLineEdit* edit = Edit(id);
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit, value = value] { OnEditChange(edit, *value); });
    }
}

QLineEdit* CDGearB::AddEdit(QGridLayout* grid, int id, const QString& label) {
    return NewEdit(this, grid, id, label);
}

QLineEdit* CDGearB::Edit(int id) const {
    return findChild<QLineEdit*>(IdName("edit", id));
}

// Text set by PrepareFillets while the flag is cleared leaves the fields as that method set them.
void CDGearB::OnEditChange(QLineEdit* edit, double& value) {
    if (initialised_) {
        ParseEditNumber(edit->text().toStdString(), value);
    }
}

// Resets the fillets each time the first page is left: an external gear gets only a root fillet of
// kFilletPerModule times the module and an internal one only a tip fillet, with the other box
// disabled at 0. For an external gear of module 3 that is root 0.99 and tip 0.
void CDGearB::PrepareFillets() {
    const bool was = initialised_;
    initialised_ = false;
    Edit(kIdcEffectiveTeeth)->setText(QString::number(effectiveTeeth));
    tipFillet = external ? 0 : kFilletPerModule * module;
    rootFillet = external ? kFilletPerModule * module : 0;
    Edit(kIdcTipFillet)->setEnabled(!external);
    Edit(kIdcRootFillet)->setEnabled(external);
    SetEditText(Edit(kIdcTipFillet), tipFillet);
    SetEditText(Edit(kIdcRootFillet), rootFillet);
    SetEditText(Edit(kIdcStartAngle), startAngle);
    initialised_ = was;
}

// Unlike the first page, no range check is made here; a count past 32 bits is clamped to its
// maximum.
bool CDGearB::ExchangeTeeth() {
    unsigned long teeth = 0;
    if (!ReadCount(Edit(kIdcEffectiveTeeth), teeth)) {
        wizard_->Refuse(kPositiveIntegerPrompt);
        return false;
    }
    effectiveTeeth =
        static_cast<uint32_t>(std::min<unsigned long>(teeth, std::numeric_limits<uint32_t>::max()));
    return true;
}

// ---- Wizard -----------------------------------------------------------------------------

CDGear::CDGear(QWidget* parent) : CCurveDialog(QStringLiteral("齿轮参数设置"), parent) {
    // Both pages share cell 0,0 of the parameter grid and only one is shown at a time. The base
    // dialog's button1 becomes Next, and Back is added to its button box, hidden until the second
    // page opens.
    pageA_ = new CDGearA(this);
    pageB_ = new CDGearB(this);
    ParameterGrid()->addWidget(pageA_, 0, 0);
    ParameterGrid()->addWidget(pageB_, 0, 0);
    pageB_->hide();
    standardBox_ = new QCheckBox(QStringLiteral("标准齿轮"), this);
    standardBox_->setObjectName(IdName("check", kIdcStandard));
    ParameterGrid()->addWidget(standardBox_, 1, 0);

    nextButton_ = findChild<QPushButton*>(QStringLiteral("button1"));
    nextButton_->setText(QStringLiteral("下一步"));
    auto* buttons = findChild<QDialogButtonBox*>();
    backButton_ = buttons->addButton(QStringLiteral("上一步"), QDialogButtonBox::ActionRole);
    backButton_->setObjectName(IdName("button", kIdcBack));
    backButton_->hide();

    connect(backButton_, &QPushButton::clicked, this, &CDGear::OnBack);
    connect(standardBox_, &QCheckBox::clicked, this, &CDGear::OnStandard);
}

// The dialog always opens on the first page, with the standard box showing the stored standard_
// flag.
void CDGear::OnInitDialog() {
    standardBox_->setChecked(standard_);
    pageA_->OnInitDialog();
    pageB_->OnInitDialog();
    pageA_->show();
    pageB_->hide();
    initialised_ = true;
}

void CDGear::UncheckStandard() {
    standardBox_->setChecked(false);
}

// Unchecking only records the state. Checking applies the standard values of pressure angle 20,
// addendum 1, clearance 0.25 and no shift, and forces coefficient mode so Recalculate derives the
// diameters from them; ShowValue keeps these writes from reaching OnEditChange.
void CDGear::OnStandard() {
    if (!initialised_) {
        return;
    }
    standard_ = standardBox_->isChecked();
    if (!standard_) {
        return;
    }
    GearData& data = pageA_->Data();
    data.alpha = 20;
    data.ha = 1;
    data.c = 0.25;
    data.x = 0;
    pageA_->ChooseCoefficientMode();
    pageA_->ShowValue(CDGearA::kIdcPressureAngle, data.alpha);
    pageA_->ShowValue(CDGearA::kIdcProfileShift, data.x);
    pageA_->ShowValue(CDGearA::kIdcAddendum, data.ha);
    pageA_->ShowValue(CDGearA::kIdcClearance, data.c);
    pageA_->Recalculate();
}

// OK acts as Next on the first step and as Finish on the second; step_ tells which page is
// showing.
void CDGear::OnOK() {
    if (step_ == 1) {
        Build();
        return;
    }
    if (!pageA_->ExchangeTeeth()) {
        return;
    }
    const GearData& data = pageA_->Data();
    // These must be set before PrepareFillets, which reads teeth, kind and module from them.
    pageB_->effectiveTeeth = data.z;
    pageB_->external = data.external;
    pageB_->module = data.m;
    pageB_->PrepareFillets();
    standardBox_->hide();
    backButton_->show();
    nextButton_->setText(QStringLiteral("确定"));
    pageA_->hide();
    pageB_->show();
    // Runs only after the teeth pass ExchangeTeeth, so a refused count saves nothing.
    pageA_->SaveProfile();
    step_ = 1;
}

// Also empties the curves layer, so nothing from a build on the second page stays there.
void CDGear::OnBack() {
    standardBox_->show();
    backButton_->hide();
    nextButton_->setText(QStringLiteral("下一步"));
    pageA_->show();
    pageB_->hide();
    CurvesLayer().lines.clear();
    CurvesLayer().arcs.clear();
    step_ = 0;
}

// Clears the layer first so a rebuild never adds to an earlier outline, then joins the parameters
// of both pages. A refused teeth count or outline leaves the dialog open on the second page.
void CDGear::Build() {
    CPrevLayer& layer = CurvesLayer();
    layer.lines.clear();
    layer.arcs.clear();
    if (!pageB_->ExchangeTeeth()) {
        return;
    }
    standard_ = standardBox_->isChecked();
    GearParameters parameters;
    parameters.data = pageA_->Data();
    parameters.tipFillet = pageB_->tipFillet;
    parameters.rootFillet = pageB_->rootFillet;
    parameters.effectiveTeeth = pageB_->effectiveTeeth;
    parameters.startAngle = pageB_->startAngle;
    const Generated result = CGearOutline(layer, parameters).Build();
    if (!result.built) {
        ShowRefusal(result.message);
        return;
    }
    CloseWithOk();
}

}  // namespace curves

// The leading code argument is unused; the rest pass straight to RunCurveExport.
CURVES_EXPORT int32_t DGear(int32_t /*code*/, double originX, double tolerance, double originY,
                            CProfileHost* host) {
    return curves::RunCurveExport<curves::CDGear>(originX, tolerance, originY, host);
}
