#pragma once
// The two small dialogs of the presets menu: naming the current settings, and deleting
// presets.

#include <QDialog>

#include <string>

class QComboBox;
class QListWidget;
class QPushButton;

namespace vostel {

class LinkPresets;

// "保存当前设置为...": a name of at most 30 characters, offered from the presets' names.
class CDlgName : public QDialog {
  public:
    CDlgName(const LinkPresets& presets, QWidget* parent);
    std::u16string Name() const;
    QComboBox* nameCombo = nullptr;
};

// "删除配置项": deletes the selected preset at once with its button.
class CDlgLayout : public QDialog {
  public:
    CDlgLayout(LinkPresets& presets, QWidget* parent);
    QListWidget* names = nullptr;
    QPushButton* deleteButton = nullptr;

  private:
    LinkPresets& presets_;
};

}  // namespace vostel
