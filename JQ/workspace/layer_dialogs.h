#pragma once
// The layer dialogs: "新建图层" (also used to modify a layer) and "图层控制",
// which lists the drawing's layers and switches, modifies or deletes them at
// once. The drawing owns its layers; the dialogs only work on them.

#include <QDialog>
#include <QIcon>

#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace wedm {
class Notifier;
}

namespace jq {

class CLayer;
class CLayerList;

// Layer names are kept to this many characters.
inline constexpr int kLayerNameLimit = 32;

// A layer colour (0x00BBGGRR) as a Qt colour and back.
QColor ColourOf(std::int32_t colour);
std::int32_t ColourRefOf(const QColor& colour);
// The selector's picture of a layer: its on/off mark and its colour swatch.
QIcon LayerIcon(const CLayer& layer);

class CLayerNew : public QDialog {
    Q_OBJECT

  public:
    // `caption` replaces the title when not empty; the dialog opens with the
    // name, colour and width given.
    CLayerNew(wedm::Notifier& notifier, const QString& caption, const std::u16string& name,
              std::int32_t colour, std::int32_t penWidth, QWidget* parent = nullptr);

    std::u16string name;
    std::int32_t colour;
    std::int32_t penWidth;

    void accept() override;
    // The colour the button shows; set without the colour dialog.
    void SetColour(std::int32_t value);

  private:
    void ChooseColour();

    wedm::Notifier& notifier_;
    QLineEdit* nameEdit_ = nullptr;
    QComboBox* widthList_ = nullptr;
    QPushButton* colourButton_ = nullptr;
};

class CLayerCtrl : public QDialog {
    Q_OBJECT

  public:
    // Works on `layers`; `current` is the view's current layer, and after the
    // dialog the layer the view is to make current.
    CLayerCtrl(wedm::Notifier& notifier, CLayerList& layers, CLayer* current,
               QWidget* parent = nullptr);

    CLayer* Current() const { return current_; }
    // The modify dialog is built here; tests answer it.
    void OnToggle();
    void OnModify();
    void OnDelete();
    QTreeWidget* List() const { return list_; }

  private:
    void FillRow(int row, const CLayer& layer);
    CLayer* LayerOfRow(int row) const;
    // -1 while no row is selected.
    int SelectedRow() const;

    wedm::Notifier& notifier_;
    CLayerList& layers_;
    CLayer* current_;
    QTreeWidget* list_ = nullptr;
};

}  // namespace jq
