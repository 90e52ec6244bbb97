/*
 * The link program's main window has a tab bar with stacked pages on the left, the code list on
 * the right, and buttons and a status line below. Initialise builds the pages around the shared
 * settings_ and parameters_, reads the handed-over code into list_ and fills the list box. The
 * code list's menu edits list_ and refills the box after each change. StartTransfer opens the
 * serial device or a chosen parallel or USB port, then creates a TransferSession and starts a 1 ms
 * timer whose OnTick hands records over and draws them on the tracking page. StopTransfer and
 * reject end the session; reject also asks about unnamed settings and writes changed values back
 * to the profile.
 */
#include "Vostel/ui/vostel_dlg.h"
#include "Vostel/ui/qt_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "Vostel/code_edit.h"
#include "Vostel/code_handoff_reader.h"
#include "Vostel/code_line_text.h"
#include "Vostel/ui/link_pages.h"
#include "Vostel/ui/port_dialog.h"
#include "Vostel/ui/preset_dialogs.h"
#include "Vostel/ui/tracking_view.h"
#include "platform/qt/help_file.h"
#include "wedm/profile_host.h"

namespace vostel {

namespace {

constexpr char16_t kCaption[] = u"线切割传码通";
constexpr char kHelpFile[] = "Vostel.chm";
constexpr char16_t kHelpText[] = u" 按F1获得帮助";
constexpr char16_t kSetting[] = u"Setting";

// Without a profile host the default comes back unread. Otherwise the text is what the host writes
// into a 256-unit buffer, read up to its first zero.
std::u16string ProfileText(CProfileHost* profile, const char16_t* section, const char16_t* entry,
                           const char16_t* def) {
    if (!profile)
        return def;
    char16_t buffer[256] = {};
    profile->GetProfileString(section, entry, def, buffer, 256);
    return buffer;
}

// Integer entries are all read from the Setting section; a missing host gives the default.
int ProfileInt(CProfileHost* profile, const char16_t* entry, int def) {
    return profile ? profile->GetProfileInt(kSetting, entry, def) : def;
}

// Device names are held as UTF-8 std::string; this turns one into UTF-16 for the profile and for
// messages.
std::u16string U(const std::string& text) {
    return QString::fromStdString(text).toStdU16String();
}

// A preset's name as a menu item shows it: an ampersand is no mnemonic, a tab no shortcut.
QString MenuText(const std::u16string& name) {
    QString text = Q(name);
    // For example, "A&B" becomes "A&&B", which the menu shows as A&B.
    text.replace('&', "&&");
    text.replace('\t', ' ');
    return text;
}

// Object names are the command ids as decimal text, so a control or menu action can be looked up
// by its command id.
void Name(QObject* object, int id) {
    object->setObjectName(QString::number(id));
}

// The code list box: the right button opens the list's menu at the line under the pointer,
// the menu key (which the window system turns into a context menu request) and Shift+F10 at
// the caret line.
class CodeListBox : public QListWidget {
  public:
    // Set by the dialog and given the global point where the menu opens; left empty, no menu
    // opens.
    std::function<void(const QPoint& at)> openMenu;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        // Accepted even when no menu opens, so the request does not travel on to the parent
        // widget.
        event->accept();
        QPoint at = event->globalPos();
        if (event->reason() == QContextMenuEvent::Mouse) {
            const QPoint inView = viewport()->mapFromGlobal(at);
            // A request from outside the viewport, such as on a scroll bar or the frame, opens
            // nothing.
            if (!viewport()->rect().contains(inView))
                return;
            // indexAt gives row -1 below the last line; PointTo then leaves the caret and
            // selection alone, and the menu still opens there.
            PointTo(indexAt(inView).row());
        } else {
            at = CaretPoint();
        }
        if (openMenu)
            openMenu(at);
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Only Shift on its own with F10 counts; any other modifier falls through to the list's
        // own key handling.
        if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
            event->accept();
            if (openMenu)
                openMenu(CaretPoint());
            return;
        }
        QListWidget::keyPressEvent(event);
    }

  private:
    // The line clicked becomes the caret line; a line outside the selection becomes the
    // selection, a line inside it keeps the selection as it is.
    void PointTo(int row) {
        if (row < 0)
            return;
        if (item(row)->isSelected())
            setCurrentRow(row, QItemSelectionModel::NoUpdate);
        else
            setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }

    // The menu opens at the bottom-left corner of the caret line, after scrolling that line into
    // view; with no caret line it opens at the viewport's top-left.
    QPoint CaretPoint() {
        QListWidgetItem* caret = currentItem();
        if (!caret)
            return viewport()->mapToGlobal(QPoint(0, 0));
        scrollToItem(caret);
        return viewport()->mapToGlobal(visualItemRect(caret).bottomLeft());
    }
};

}  // namespace

// Builds the controls and the layout only. The pages, the presets menu and the code come later in
// Initialise, and ShowTab returns early while answerPage is unset.
CVostelDlg::CVostelDlg(LinkServices services, LinkPresets& presets, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), presets_(presets) {
    caption_ = Q(kCaption);
    setWindowTitle(caption_);

    tabs = new QTabBar;
    // Tab indexes double as link modes: CurrentTab is passed as a mode to EnterMode and compared
    // with kSerialMode. The first three tabs must therefore keep the modes' order.
    for (const char16_t* title :
         {u"应答传输 ", u"同步传输 ", u"串口通讯 ", u"后台设置 ", u"关于    "})
        tabs->addTab(Q(title));
    // The tabs keep their size and place whatever the page beside them leaves free, so a
    // click lands on the tab that was under the pointer.
    tabs->setExpanding(false);
    pages_ = new QStackedWidget;
    pages_->setMinimumWidth(330);
    // Made as a CodeListBox so that its menu requests reach OpenCodeListMenu.
    auto* listBox = new CodeListBox;
    listBox->openMenu = [this](const QPoint& at) { OpenCodeListMenu(at); };
    codeListBox = listBox;
    codeListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    codeListBox->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    codeListBox->setMinimumWidth(360);
    standardCombo = new QComboBox;
    for (const char16_t* item : {u"Autop 标准", u"CAXA  标准", u"Towedm标准", u"JNElec标准"})
        standardCombo->addItem(Q(item));
    standardLabel = new QLabel(Q(u"握手标准"));
    presetsButton = new CButtonEx(Q(u">>  选择通讯方式  <<"));
    startButton = new QPushButton(Q(u"开始传送(&S)"));
    // Enter on a link page starts the transfer.
    startButton->setDefault(true);
    // Only Start is a default button. Otherwise Cancel or the presets button would take Enter
    // whenever they have focus.
    cancelButton = new QPushButton(Q(u"退出"));
    cancelButton->setAutoDefault(false);
    presetsButton->setAutoDefault(false);
    statusField = new QLabel(Q(kHelpText));
    statusField->setTextFormat(Qt::PlainText);
    // Preset names are shown as typed, never as markup.
    presetField = new QLabel;
    presetField->setTextFormat(Qt::PlainText);
    presetField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Name(tabs, command::kTabs);
    Name(codeListBox, command::kCodeList);
    Name(standardCombo, command::kStandard);
    Name(presetsButton, command::kPresets);
    Name(startButton, command::kStart);
    Name(cancelButton, command::kCancel);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(tabs, 0, Qt::AlignLeft);
    left->addWidget(pages_, 1);
    body->addLayout(left);
    body->addWidget(codeListBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(standardLabel);
    buttons->addWidget(standardCombo);
    buttons->addWidget(presetsButton);
    buttons->addStretch();
    buttons->addWidget(startButton);
    buttons->addWidget(cancelButton);
    auto* status = new QHBoxLayout;
    status->addWidget(statusField, 1);
    status->addWidget(presetField, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    layout->addLayout(status);
    resize(820, 520);

    // Each tick asks the session to hand over through OnTick. The timer runs only from
    // StartTransfer until the transfer ends.
    timer_ = new QTimer(this);
    timer_->setInterval(1);
    connect(timer_, &QTimer::timeout, this, &CVostelDlg::OnTick);
    // F1, as the status field says, anywhere in the window.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this,
            [this] { wedm::OpenHelpFile(kHelpFile, *services_.notifier); });
    connect(startButton, &QPushButton::clicked, this, &CVostelDlg::StartTransfer);
    connect(cancelButton, &QPushButton::clicked, this, &CVostelDlg::reject);
    // Any change of selection replaces the status text, including the F1 hint, with the hint about
    // the right-button menu.
    connect(codeListBox, &QListWidget::itemSelectionChanged, this,
            [this] { statusField->setText(Q(u" 右键快捷菜单可使选定代码不被传输或恢复传输")); });
}

// A session still running is stopped before the dialog's members go away. running_ is cleared
// first, as StopTransfer also does.
CVostelDlg::~CVostelDlg() {
    if (session_) {
        running_ = false;
        session_->Stop();
    }
}

// Expects a notifier in the services and returns its answer, such as kIdYes or kIdCancel.
int CVostelDlg::Message(std::u16string_view text, int32_t type) {
    return services_.notifier->Show(text, type);
}

// Runs once, after construction. It reads the profile, makes the pages with a context that points
// at this dialog's settings, builds the presets menu, reads the handed-over code and selects the
// stored tab. Start is enabled only when code was read. Always returns true.
bool CVostelDlg::Initialise(const wedm::handoff::Parameter& parameter) {
    startButton->setEnabled(false);
    ReadProfile();
    PageContext context;
    context.settings = &settings_;
    context.parameters = &parameters_;
    context.presets = &presets_;
    // Showing a preset's standard must not count as the operator changing it: while initialised_
    // is cleared, OnStandardChanged ignores the index change.
    context.showStandard = [this](int standard) {
        const bool was = initialised_;
        initialised_ = false;
        standardCombo->setCurrentIndex(standard);
        initialised_ = was;
    };
    context.showPresetName = [this](const std::u16string& name) {
        presets_.shownName = name;
        presetField->setText(Q(name));
    };
    context.message = [this](std::u16string_view text, int type) { return Message(text, type); };
    context.serialDevices = services_.serialDevices;
    context.serialDeviceChosen = [this](const std::string& device) { StoreComDevice(device); };
    context.testHandshake = [this] { TestHandshake(); };
    // Each link page's preset name comes from the Name entry of its profile section, with a
    // built-in default.
    const auto name = [this](const char16_t* section, const char16_t* def) {
        return ProfileText(services_.profile, section, u"Name", def);
    };
    answerPage = new CAnswer(context, name(u"Answer", u"标准应答(慢)"), this);
    synchroPage = new CSynchro(context, name(u"Synchro", u"标准同步"), this);
    comPage = new CComX(context, name(u"ComX", u"串口通讯"), this);
    settingPage = new CSetting(context, this);
    aboutPage = new CAbout(this);
    trackingPage = new CDlgPic(this);
    for (QWidget* page : std::initializer_list<QWidget*>{answerPage, synchroPage, comPage,
                                                         settingPage, aboutPage, trackingPage})
        pages_->addWidget(page);

    presetsMenu = new QMenu(this);
    presetsButton->setMenu(presetsMenu);
    // The menu is rebuilt each time it opens, so it lists the presets as they stand after any save
    // or delete.
    connect(presetsMenu, &QMenu::aboutToShow, this, [this] {
        presetsMenu->clear();
        QAction* save =
            presetsMenu->addAction(Q(u"保存当前配置设置为..."), this, [this] { SavePresetAs(); });
        // Saving a preset is possible only on the three link tabs.
        save->setEnabled(CurrentTab() <= kComXTab);
        Name(save, command::kSavePresetAs);
        Name(presetsMenu->addAction(Q(u"删除配置项"), this, &CVostelDlg::DeletePresets),
             command::kDeletePresets);
        presetsMenu->addSeparator();
        for (const PresetItem& item : presets_.Items()) {
            QAction* action = presetsMenu->addAction(MenuText(item.name));
            Name(action, item.id);
            const std::u16string itemName = item.name;
            // A preset whose stored type lies above kSerialMode opens on the answer page.
            const int mode = item.data.type <= kSerialMode ? int{item.data.type} : int{kAnswerMode};
            // The name and mode are captured by value, so the action does not depend on the preset
            // list it was built from.
            connect(action, &QAction::triggered, this, [this, itemName, mode] {
                // The order matters. EnterMode first stores the mode being left and sets up the
                // new one, then the preset loads over those settings. The type is forced
                // afterwards to the mode the preset opens on, which differs from its stored type
                // when that was out of range.
                EnterMode(mode);
                std::u16string chosen = itemName;
                presets_.LoadPreset(chosen, settings_);
                settings_.type = static_cast<uint8_t>(mode);
                presets_.unnamed = 1;
                if (LinkPage* page = PageOfTab(mode))
                    page->SetPresetName(chosen);
                SelectTab(mode);
            });
        }
        presetsMenu->addSeparator();
    });
    connect(tabs, &QTabBar::currentChanged, this, &CVostelDlg::ShowTab);
    connect(standardCombo, &QComboBox::currentIndexChanged, this, &CVostelDlg::OnStandardChanged);

    // Parallel ports are added only when the services give their base addresses. The
    // other-instance flag is passed on so that ports already in use keep their idle levels.
    if (services_.parallelBases)
        ports_.AddParallelPorts(services_.parallelBases(), {services_.parallel, services_.usb},
                                services_.otherInstance, services_.openParallel);
    list_.pauseInItem = parameters_.pauseInItem;
    // When the read fails, the list is cleared and stays empty, and the window opens without code
    // and with Start disabled.
    if (!ReadHandoff(parameter, list_, parameters_.jumpPause, services_.notifier))
        list_.Clear();
    setWindowTitle(caption_);
    // With code, the caption gains a suffix and caption_ keeps it, so EndControls restores that
    // title after a transfer.
    if (!list_.Empty()) {
        setWindowTitle(caption_ + Q(u" - 当前代码"));
        caption_ = windowTitle();
        FillCodeList();
        startButton->setEnabled(true);
        startButton->setFocus();
    }
    // A stored page outside the tab range opens the answer page. storedPage_ keeps the value as
    // read, so WriteProfile writes only a change.
    const int page = ProfileInt(services_.profile, u"CurPage", 0);
    storedPage_ = page;
    SelectTab(page >= kAnswerTab && page <= kAboutTab ? page : kAnswerTab);
    ShowTab(tabs->currentIndex());
    // From here on, changes to the standard combo count as the operator's.
    initialised_ = true;
    return true;
}

// Starts from the answer mode's built-in settings and overlays the stored port, serial device and
// background parameters. storedParameters_, storedZero_ and storedDevice_ keep what was read, so
// later writes change only what differs.
void CVostelDlg::ReadProfile() {
    CProfileHost* p = services_.profile;
    settings_ = BuiltInSettings(kAnswerMode);
    settings_.port = ProfileInt(p, u"Port", 888);
    storedDevice_ =
        QString::fromStdU16String(ProfileText(p, u"ComX", u"Device", u"")).toStdString();
    if (!storedDevice_.empty()) {
        settings_.comDevice = storedDevice_;
    } else {
        // Settings of an older form kept the serial port as its place in the device list.
        const int place = settings_.port;
        // A Port in 1 to 127 is taken as that place; any other value, such as the default 888, is
        // passed as 0.
        settings_.comDevice = InitialSerialDevice(
            place >= 1 && place < 128 ? place : 0,
            services_.serialDevices ? services_.serialDevices() : std::vector<std::string>());
    }
    parameters_.pauseInItem = ProfileInt(p, u"Pause in item", 1);
    parameters_.autoPort = ProfileInt(p, u"AutoPort", 1) != 0;
    parameters_.minimize = ProfileInt(p, u"Minimize", 0) != 0;
    parameters_.endExit = ProfileInt(p, u"EndExit", 0) != 0;
    parameters_.disablePicture = ProfileInt(p, u"DisablePic", 0) != 0;
    parameters_.jumpPause = ProfileInt(p, u"JumpPause", 0) != 0;
    parameters_.waitTime = ProfileInt(p, u"WaitTime", 8);
    parameters_.mutip = ProfileText(p, kSetting, u"Mutip", u"B%d B0 B0 GX L1");
    storedParameters_ = parameters_;
    // An absent entry reads as -1, so the zero setting is written on the next background change
    // unless it equals -1.
    storedZero_ = ProfileInt(p, u"NoZero", -1);
}

// Writes back only what differs from what ReadProfile found. It does nothing without a profile
// host or before Initialise has made the pages.
void CVostelDlg::WriteProfile() {
    CProfileHost* p = services_.profile;
    if (!p || !answerPage)
        return;
    const auto keep = [p](const char16_t* entry, int value, int stored) {
        if (value != stored)
            p->WriteProfileInt(kSetting, entry, value);
    };
    const int tab = CurrentTab();
    // A tab other than a link tab is stored as index 1, the second tab, so the program never
    // reopens on the background or about page.
    keep(u"CurPage", tab <= kComXTab ? tab : 1, storedPage_);
    // The port is stored when the operator chooses it, never here: showing a page must not
    // change it for good. A page without a preset keeps the name it had.
    for (const LinkPage* page :
         {static_cast<LinkPage*>(answerPage), static_cast<LinkPage*>(synchroPage),
          static_cast<LinkPage*>(comPage)}) {
        if (!page->Modified() || page->PresetName() == kUnnamedSettings)
            continue;
        const char16_t* section = page == answerPage    ? u"Answer"
                                  : page == synchroPage ? u"Synchro"
                                                        : u"ComX";
        p->WriteProfileString(section, u"Name", page->PresetName().c_str());
    }
    // Background values are written only after the setting page reports a change, and each only
    // where it differs from the value read at start.
    if (settingPage->modified) {
        const LinkParameters& stored = storedParameters_;
        keep(u"NoZero", settings_.zero, storedZero_);
        keep(u"Minimize", parameters_.minimize, stored.minimize);
        keep(u"EndExit", parameters_.endExit, stored.endExit);
        keep(u"DisablePic", parameters_.disablePicture, stored.disablePicture);
        keep(u"JumpPause", parameters_.jumpPause, stored.jumpPause);
        keep(u"AutoPort", parameters_.autoPort, stored.autoPort);
        keep(u"Pause in item", parameters_.pauseInItem, stored.pauseInItem);
        if (parameters_.mutip != stored.mutip)
            p->WriteProfileString(kSetting, u"Mutip", parameters_.mutip.c_str());
        keep(u"WaitTime", parameters_.waitTime, stored.waitTime);
    }
}

// Rebuilds every line of the list box from list_, formatted with the current pause choice and
// mutip text; it is called after each change to the records.
void CVostelDlg::FillCodeList() {
    // The caret and the selection stay on their lines, so the operator can go on from there.
    const int caret = codeListBox->currentRow();
    const std::vector<size_t> selected = SelectedLines();
    codeListBox->clear();
    LineTextContext context;
    context.pauseChoice = settings_.pause;
    context.mutip = parameters_.mutip;
    for (const std::u16string& line : MakeCodeLines(list_, context))
        codeListBox->addItem(Q(line));
    const int count = codeListBox->count();
    if (caret >= 0 && count > 0)
        codeListBox->setCurrentRow(std::min(caret, count - 1), QItemSelectionModel::NoUpdate);
    for (const size_t line : selected)
        if (static_cast<int>(line) < count)
            codeListBox->item(static_cast<int>(line))->setSelected(true);
}

// Runs on the window's thread and blocks it while ProbeHandshake runs with the 5000 it is given.
// The repaint puts the waiting text on screen at once, since no events are processed meanwhile.
void CVostelDlg::TestHandshake() {
    Message(u"这将开始检测应答握手信号，\n请在开启控制台联机状态后按下确定按钮。",
            wedm::kMbIconInformation);
    statusField->setText(Q(u" 正在检测之中，请等待..."));
    statusField->repaint();
    const int port = settings_.port;
    // USB ports need no parallel opening; a parallel port is opened through the service when one
    // is set.
    if (!IsUsbPort(port) && services_.openParallel)
        services_.openParallel(static_cast<unsigned>(port));
    const ProbeResult result = ProbeHandshake(
        port, 5000, settings_, {services_.parallel, services_.usb}, *services_.clock);
    if (result == ProbeResult::kCannotOpen) {
        Message(PortOpenFailedText(port), wedm::kMbIconExclamation);
        // As the message says: this run of the program cannot reach the port.
        QMetaObject::invokeMethod(this, &CVostelDlg::reject, Qt::QueuedConnection);
    } else {
        Message(result == ProbeResult::kFound ? u"检测到正常的应答握手信号。"
                                              : u"未检测到应答握手信号。",
                wedm::kMbIconInformation);
    }
    statusField->setText(Q(u" 按F1获得帮助。"));
}

// Returns false when not on a link tab, when the name dialog is cancelled or when saving fails.
// reject relies on this and stays open on false.
bool CVostelDlg::SavePresetAs() {
    const int mode = CurrentTab();
    if (mode > kComXTab)
        return false;
    CDlgName dialog(presets_, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings_.type = static_cast<uint8_t>(mode);
    const bool saved = presets_.SavePreset(dialog.Name(), settings_);
    if (!saved)
        Message(u"配置项保存失败！", wedm::kMbIconExclamation);
    presets_.unnamed = 1;
    if (LinkPage* page = PageOfTab(mode))
        page->Refresh();
    return saved;
}

// After a deletion the current page is refreshed only when it is the page of the mode being
// edited.
void CVostelDlg::DeletePresets() {
    CDlgLayout dialog(presets_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    presets_.unnamed = 1;
    if (CurrentTab() == settings_.type)
        if (LinkPage* page = PageOfTab(CurrentTab()))
            page->Refresh();
}

// Returns the indexes of the selected list box lines in order. These are line numbers, and some
// lines carry no record.
std::vector<size_t> CVostelDlg::SelectedLines() const {
    std::vector<size_t> lines;
    for (int i = 0; i < codeListBox->count(); ++i)
        if (codeListBox->item(i)->isSelected())
            lines.push_back(static_cast<size_t>(i));
    return lines;
}

void CVostelDlg::OpenCodeListMenu(const QPoint& at) {
    // No menu opens during a transfer or with an empty list.
    if (running_ || codeListBox->count() == 0)
        return;
    QMenu* menu = MakeCodeListMenu();
    // exec blocks until the menu closes. The menu is then deleted; with this dialog as its parent
    // it would otherwise stay until the dialog goes.
    menu->exec(at);
    delete menu;
}

QMenu* CVostelDlg::MakeCodeListMenu() {
    auto* menu = new QMenu(this);
    const auto add = [this, menu](const char16_t* text, int id, auto handler) {
        QAction* action = menu->addAction(Q(text), this, handler);
        Name(action, id);
        return action;
    };
    const std::vector<size_t> lines = SelectedLines();
    // Skip is offered when any selected record is on, and Resume only when every selected line is
    // a record that is off. For example, one off record plus a line with no record sets allOff to
    // false, so Resume is disabled.
    bool anyOn = false, allOff = !lines.empty();
    for (size_t line : lines) {
        if (const CBCode* r = RecordOfLine(list_, line)) {
            anyOn = anyOn || r->enabled;
            allOff = allOff && !r->enabled;
        } else {
            allOff = false;
        }
    }
    add(u"传输时跳过", command::kSkip, [this] { SkipSelected(); })->setEnabled(anyOn);
    add(u"恢复传输", command::kResume, [this] { ResumeSelected(); })->setEnabled(allOff);
    menu->addSeparator();
    add(u"插入暂停", command::kInsertPause, [this] { InsertPause(); });
    add(u"从本条开始传输", command::kStartHere, [this] { StartHere(); });
    // Ending here needs exactly one selected line.
    add(u"传输到本条终止", command::kEndHere, [this] { EndHere(); })->setEnabled(lines.size() == 1);
    menu->addSeparator();
    add(u"编辑", command::kEditLine, [this] { EditLine(false); });
    add(u"插入新代码", command::kInsertLine, [this] { EditLine(true); });
    menu->addSeparator();
    add(u"显示暂停码条号", command::kShowPauseNumbers, [this] {
        // Only one of showing and hiding the pause numbers is enabled, depending on
        // list_.pauseInItem.
        ShowPauseNumbers(true);
    })->setEnabled(!list_.pauseInItem);
    add(u"隐藏暂停码条号", command::kHidePauseNumbers, [this] {
        ShowPauseNumbers(false);
    })->setEnabled(list_.pauseInItem != 0);
    return menu;
}

void CVostelDlg::SkipSelected() {
    SwitchLines(list_, SelectedLines(), false);
    FillCodeList();
}

void CVostelDlg::ResumeSelected() {
    SwitchLines(list_, SelectedLines(), true);
    FillCodeList();
}

void CVostelDlg::StartHere() {
    // Only rows after the first are taken; row 0, or no caret (-1), does nothing.
    const int row = codeListBox->currentRow();
    if (row > 0) {
        StartAtLine(list_, static_cast<size_t>(row));
        FillCodeList();
    }
}

void CVostelDlg::EndHere() {
    const std::vector<size_t> lines = SelectedLines();
    if (lines.size() == 1) {
        EndAtLine(list_, lines[0]);
        FillCodeList();
    }
}

void CVostelDlg::InsertPause() {
    const int row = codeListBox->currentRow();
    // The list is refilled only when InsertPauseAt reports that a pause went in.
    if (row >= 0 && InsertPauseAt(list_, static_cast<size_t>(row)))
        FillCodeList();
}

void CVostelDlg::ShowPauseNumbers(bool shown) {
    list_.pauseInItem = shown ? 1 : 0;
    FillCodeList();
}

// Edits the record on the caret line in a one-line dialog; with insert set, it puts a new line
// record before that record and edits the new one instead. The typed text is parsed back into the
// record for code kinds 3 to 5 and for ISO code; any other kind always fails. Returns whether the
// record changed, and takes a failed insert out again.
bool CVostelDlg::EditLine(bool insert) {
    const int row = codeListBox->currentRow();
    CBCode* record = row >= 0 ? RecordOfLine(list_, static_cast<size_t>(row)) : nullptr;
    if (!record)
        return false;
    WalkTo(list_, record);
    const bool iso = list_.codeKind == wedm::handoff::kIsoKind;
    std::u16string text;
    if (insert) {
        auto fresh = std::make_unique<CBCode>();
        fresh->letter = u'X';
        fresh->kind = SegmentKind('L', 1);
        // Line numbers are offset from record indexes by FirstRecordLine. For example, with 2
        // lines before the first record, row 5 is record 3: the new record takes index 3 and
        // pushes the caret's record to 4.
        const size_t index = static_cast<size_t>(row) - FirstRecordLine(list_);
        list_.records.insert(list_.records.begin() + static_cast<long>(index), std::move(fresh));
        record = list_.records[index].get();
    } else if (iso) {
        int counter = 0;
        FormatIsoLine(list_, *record, text, false, counter);
    } else {
        LineTextContext context;
        context.pauseChoice = settings_.pause;
        context.mutip = parameters_.mutip;
        int counter = 0;
        FormatCodeLine(list_, context, *record, text, false, counter);
    }
    QDialog dialog(this);
    dialog.setWindowTitle(Q(insert ? u"插入新代码" : u"代码编辑"));
    auto* edit = new QLineEdit(Q(text));
    edit->setObjectName("codeEdit");
    edit->setMinimumWidth(360);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(Q(u"请输入新的代码")));
    layout->addWidget(edit);
    layout->addWidget(buttons);
    bool changed = false;
    if (dialog.exec() == QDialog::Accepted) {
        // The record's old length, or 0 for a new record, so totalLength gains only the
        // difference.
        const double before = insert ? 0 : record->length;
        const std::u16string typed = edit->text().toStdU16String();
        changed = list_.codeKind >= 3 && list_.codeKind <= 5 ? ParseCodeText(typed, *record)
                  : iso                                      ? ParseIsoText(list_, typed, *record)
                                                             : false;
        if (changed)
            list_.totalLength += record->length - before;
        else
            Message(u"代码格式错误！ ", wedm::kMbIconExclamation);
    }
    // An insert that was cancelled or failed to parse is removed again at the same index; only a
    // kept insert raises count.
    if (insert && !changed) {
        list_.records.erase(list_.records.begin() +
                            static_cast<long>(static_cast<size_t>(row) - FirstRecordLine(list_)));
    } else if (insert) {
        ++list_.count;
    }
    FillCodeList();
    // The caret returns to the edited row after the refill.
    codeListBox->setCurrentRow(row);
    return changed;
}

int CVostelDlg::CurrentTab() const {
    return tabs->currentIndex();
}

// setCurrentIndex emits currentChanged, and so calls ShowTab, only when the index changes. For the
// current tab, ShowTab is called directly so the page is shown either way.
void CVostelDlg::SelectTab(int tab) {
    if (tabs->currentIndex() == tab)
        ShowTab(tab);
    else
        tabs->setCurrentIndex(tab);
}

LinkPage* CVostelDlg::PageOfTab(int tab) const {
    switch (tab) {
        case kAnswerTab:
            return answerPage;
        case kSynchroTab:
            return synchroPage;
        case kComXTab:
            return comPage;
        default:
            return nullptr;
    }
}

// Link tabs switch the settings to their own mode and refresh their page. The background and about
// tabs hide the code list, the standard controls and the start and cancel buttons, and clear the
// preset name.
void CVostelDlg::ShowTab(int tab) {
    if (!answerPage)
        return;
    const bool link = tab <= kComXTab;
    for (QWidget* w : std::initializer_list<QWidget*>{standardCombo, standardLabel, startButton,
                                                      cancelButton, codeListBox})
        w->setVisible(link);
    if (!link)
        presetField->clear();
    if (LinkPage* page = PageOfTab(tab)) {
        // EnterMode comes before Refresh, so the page refreshes from its own mode's settings.
        EnterMode(tab);
        pages_->setCurrentWidget(page);
        page->Refresh();
    } else if (tab == kSettingTab) {
        settingPage->ShowValues();
        pages_->setCurrentWidget(settingPage);
    } else {
        pages_->setCurrentWidget(aboutPage);
    }
}

// Keeps one settings copy per link mode in modes_. The mode being left is stored with its unnamed
// flag; the mode being entered is restored, or starts from built-in settings the first time. The
// port and serial device carry over unchanged. A call with the current mode or an out-of-range
// mode does nothing.
void CVostelDlg::EnterMode(int mode) {
    const int from = settings_.type;
    if (from == mode || mode < kAnswerMode || mode > kSerialMode)
        return;
    if (from >= kAnswerMode && from <= kSerialMode)
        modes_[from] = {settings_, presets_.unnamed, true};
    // The ports belong to no mode.
    const int port = settings_.port;
    const std::string device = settings_.comDevice;
    if (modes_[mode].kept) {
        settings_ = modes_[mode].settings;
        presets_.unnamed = modes_[mode].unnamed;
    } else {
        // The page loads its preset over these.
        settings_ = BuiltInSettings(mode);
        presets_.unnamed = 0;
    }
    settings_.type = static_cast<uint8_t>(mode);
    settings_.port = port;
    settings_.comDevice = device;
}

void CVostelDlg::StoreComDevice(const std::string& device) {
    // The device is written only when it is new; a second start on the same device writes nothing.
    if (device.empty() || device == storedDevice_)
        return;
    storedDevice_ = device;
    if (services_.profile)
        services_.profile->WriteProfileString(u"ComX", u"Device", U(device).c_str());
}

// The operator's choice of standard changes the settings, so they count as unnamed from then on.
void CVostelDlg::OnStandardChanged(int index) {
    if (!initialised_ || index < 0)
        return;
    settings_.mode = static_cast<uint8_t>(index);
    presets_.unnamed = 1;
    if (LinkPage* page = PageOfTab(CurrentTab()))
        page->Refresh();
}

// Checks the code and settings, opens the port, locks the controls, then creates the session and
// starts the timer. Most failed checks return with the controls as they were.
void CVostelDlg::StartTransfer() {
    if (running_ || list_.Empty())
        return;
    const int mode = CurrentTab();
    if (mode > kComXTab)
        return;
    if (list_.codeKind == wedm::handoff::kIsoKind && mode != kSerialMode) {
        Message(u"ISO/G代码仅支持串口通讯！  ", wedm::kMbIconExclamation);
        return;
    }
    // The rate as the operator typed it, or none: never another in its place.
    if (mode == kSerialMode && !SupportedBaudRate(settings_.timeout)) {
        Message(BaudRateRefusal(settings_.timeout) + u"\n传送没有开始。", wedm::kMbIconExclamation);
        comPage->baud->setFocus();
        comPage->baud->selectAll();
        return;
    }
    // This is only a warning: the transfer goes ahead with unnamed settings.
    if (presets_.unnamed)
        Message(
            u"警告！你正使用一个未命名设置传送程序，“未命名设置”仅用    \n"
            u"于测试参数设置时用，请在测试完成后命名保存该通讯方式。",
            wedm::kMbIconExclamation);
    settings_.type = static_cast<uint8_t>(mode);
    if (mode == kSerialMode) {
        // A device that cannot be opened leaves every control as it was and says why.
        const std::string& device = settings_.comDevice;
        if (device.empty()) {
            Message(u"请先在“串口通讯”页选择串口。", wedm::kMbIconExclamation);
            return;
        }
        std::u16string reason;
        int error = 0;
        // If Open or Configure fails, error is filled in; the device is closed before the message
        // is shown.
        if (!serial_.Open(device, error) || !serial_.Configure(SerialConfigOf(settings_), error))
            reason = SerialFailureText(error);
        if (!reason.empty()) {
            serial_.Close();
            Message(u"指定端口" + U(device) + u"打开失败！\n" + reason, wedm::kMbIconExclamation);
            // The page lists the devices there are now.
            comPage->Refresh();
            return;
        }
        StoreComDevice(device);
    } else {
        if (services_.usb)
            ports_.ScanUsbDevices(*services_.usb, services_.otherInstance);
        const PortChoice choice = CDlgPorts::Choose(ports_.Ports(), settings_, parameters_,
                                                    services_, services_.otherInstance, this);
        // A failed port ends the program: reject is queued and this method returns.
        if (choice == PortChoice::kPortFailed)
            QMetaObject::invokeMethod(this, &CVostelDlg::reject, Qt::QueuedConnection);
        if (choice != PortChoice::kChosen)
            return;
        if (LinkPage* page = PageOfTab(mode))
            page->Refresh();
        const int chosen = settings_.port;
        // Ports from 128 up go to the parallel driver and 0 to 127 to USB; a negative port opens
        // nothing. A failed open only warns, and the transfer goes ahead.
        if (chosen >= 128) {
            if (!services_.openParallel(static_cast<unsigned>(chosen)))
                Message(u"联机驱动未加载，联机可能不正常！  ", wedm::kMbIconExclamation);
        } else if (chosen >= 0 && (!services_.usb || services_.usb->Open(chosen) < 0)) {
            Message(u"未发现指定联机端口，联机可能不正确！  ", wedm::kMbIconExclamation);
        }
    }
    tabs->setEnabled(false);
    startButton->setEnabled(false);
    presetsButton->setEnabled(false);
    // With the picture on, the tracking page takes the place of the pages and the code list.
    // Prepare has to run before the first record is drawn.
    if (!parameters_.disablePicture) {
        pages_->setCurrentWidget(trackingPage);
        codeListBox->hide();
        trackingPage->Prepare(list_);
    }
    if (parameters_.minimize)
        showMinimized();
    cancelButton->setText(Q(u"终止传送"));
    cancelButton->setFocus();
    running_ = true;
    if (settings_.realTime) {
        // Only asked for when the setting says so; the worker takes the priority itself.
        sched_param priority{};
        priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
        sched_param was{};
        int policy = SCHED_OTHER;
        pthread_getschedparam(pthread_self(), &policy, &was);
        // The FIFO priority is set and then put back at once. This only checks that the thread may
        // take it, and warns when it may not.
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) != 0)
            Message(u"为联机配置环境时发生错误，联机可能不稳定！  ",
                    wedm::kMbIconExclamation | wedm::kMbTopmost);
        else
            pthread_setschedparam(pthread_self(), policy, &was);
    }
    // The previous session is destroyed before the new one is built on the same list and settings.
    session_.reset();
    session_ = std::make_unique<TransferSession>(
        list_, settings_, parameters_, LinkPorts{services_.parallel, services_.usb, &serial_},
        *services_.clock, *services_.notifier);
    // The worker's questions are shown here; a stop answers the one still waiting.
    session_->postToWindow = [this](std::function<void()> task) {
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
    };
    // drawX_ and drawY_ follow the path from the list's start point. Each handed-over record is
    // drawn from there and then moves the point by its dx and dy, whether or not the picture is
    // on.
    drawX_ = list_.startX;
    drawY_ = list_.startY;
    session_->onHandOver = [this](const CBCode& record) {
        if (!parameters_.disablePicture)
            trackingPage->DrawRecord(record, drawX_, drawY_);
        drawX_ += record.dx;
        drawY_ += record.dy;
    };
    // From the worker: the window looks at the transfer's state on its own thread.
    session_->onWorkerEnded = [this] {
        QMetaObject::invokeMethod(this, &CVostelDlg::OnTick, Qt::QueuedConnection);
    };
    session_->onStopRequest = [this] { StopTransfer(); };
    session_->Configure();
    timer_->start();
}

// Called by the timer and, queued, when the worker ends. It does nothing without a session or once
// the timer has stopped. Each handover puts the session's status into the title and the status
// field; at the end the timer stops and the final status stays.
void CVostelDlg::OnTick() {
    if (!session_ || !timer_->isActive())
        return;
    const HandOverResult result = session_->HandOver();
    const std::u16string& status = session_->StatusText();
    if (result == HandOverResult::kHandedOver) {
        setWindowTitle(Q(status));
        statusField->setText(Q(status));
        return;
    }
    // A stop asked for on the way has ended the transfer already, with this text.
    if (result != HandOverResult::kEnded || !timer_->isActive())
        return;
    timer_->stop();
    statusField->setText(Q(status));
    // A status that starts with " NC=" calls reject when the end-exit setting is on.
    if (status.rfind(u" NC=", 0) == 0 && parameters_.endExit)
        reject();
}

// Ends the transfer only once: running_ is cleared first, so a second call, such as the session's
// stop request, does nothing.
void CVostelDlg::StopTransfer() {
    if (!running_)
        return;
    running_ = false;
    if (session_)
        session_->Stop();
    EndControls();
    // The timer's last tick: the status says how the transfer ended.
    OnTick();
}

// Undoes what StartTransfer locked: it shows the code list and the current page and restores the
// caption and buttons. Start is enabled only when there is code.
void CVostelDlg::EndControls() {
    codeListBox->show();
    ShowTab(CurrentTab());
    cancelButton->setText(Q(u"退出"));
    setWindowTitle(caption_);
    tabs->setEnabled(true);
    presetsButton->setEnabled(true);
    startButton->setEnabled(!list_.Empty());
    startButton->setFocus();
}

// Esc, Cancel and the window's close all end here. During a transfer they only stop it; otherwise
// they may first ask to save unnamed settings, then write the profile and close.
void CVostelDlg::reject() {
    if (running_) {
        StopTransfer();
        return;
    }
    if (leaving_)
        return;
    // The question is asked only on the answer and synchro tabs, and only after Initialise.
    if (initialised_ && presets_.unnamed && CurrentTab() <= kSynchroTab) {
        // Yes leaves only once the settings are saved; Cancel stays.
        const int answer = Message(kSaveQuestion, wedm::kMbYesNoCancel | wedm::kMbIconInformation);
        if (answer == wedm::kIdCancel || (answer == wedm::kIdYes && !SavePresetAs()))
            return;
    }
    // leaving_ keeps a second close from asking again or writing the profile twice.
    leaving_ = true;
    WriteProfile();
    QDialog::reject();
}

void CVostelDlg::closeEvent(QCloseEvent* event) {
    // The close is decided by reject, which may only stop a transfer or keep the window open.
    event->ignore();
    reject();
}

}  // namespace vostel
