#pragma once
// What every curve parameter dialog shares: the host profile, the initialised and modified
// flags, "%lg" edits read back as "%lf", and refusals in an information message box captioned
// with the library's title. The dialog stays open after a refusal.

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "wedm/profile_as_read.h"

class CProfileHost;
class QLineEdit;
class QGridLayout;
class QHBoxLayout;
class QPainter;
class QRectF;

namespace curves {

class CCurveDialog : public QDialog {
    Q_OBJECT

  public:
    using RefusalHandler = std::function<void(const QString&)>;

    explicit CCurveDialog(const QString& caption, QWidget* parent = nullptr);

    // The dialog's values are written back only where it changed them: another run of the
    // program may store its own meanwhile.
    void SetHost(CProfileHost* host) { host_ = std::make_unique<wedm::ProfileAsRead>(host); }
    wedm::ProfileAsRead* Host() const {
        return host_ && host_->Profile() != nullptr ? host_.get() : nullptr;
    }
    bool Initialised() const { return initialised_; }
    bool Modified() const { return modified_; }

    // Reads the profile and fills the edits; the exports call it before the dialog runs.
    virtual void OnInitDialog() = 0;
    // The confirmation step: builds the curve and closes, or refuses and stays open.
    virtual void OnOK() = 0;
    // The OK button and the Enter key lead to OnOK.
    void accept() override { OnOK(); }

    // Refusals go here; by default to the message box.
    void SetRefusalHandler(RefusalHandler handler) { refusalHandler_ = std::move(handler); }

    QLineEdit* Edit(int id) const;

  protected:
    // A labelled edit in the next row of grid (the parameter grid when null), named
    // "edit<id>".
    QLineEdit* AddEdit(int id, const QString& label, QGridLayout* grid = nullptr);
    // A labelled edit for a double that the profile section keeps under entry: its change
    // handler reads it (once initialised) and marks the dialog modified.
    QLineEdit* AddDoubleEdit(int id, const QString& label, const char16_t* entry, double& value,
                             QGridLayout* grid = nullptr);
    // The doubles of AddDoubleEdit: read from the profile, shown in their edits, written back.
    void ReadDoubleEntries(const char16_t* section);
    void ShowDoubleEntries();
    void WriteDoubleEntries(const char16_t* section);

    // A titled group in the next row of the parameter grid; returns its own grid.
    QGridLayout* AddGroup(const QString& title);
    QGridLayout* ParameterGrid() const { return grid_; }
    // The explanatory picture on the left, drawn white on black by paint.
    void SetPicture(std::function<void(QPainter&, const QRectF&)> paint);

    // Shows value as "%lg" would; the edit's change handler runs as for typing.
    static void WriteEdit(QLineEdit* edit, double value);
    // Only once initialised: parses the edit into value (unchanged when it holds no number).
    // Returns whether it ran.
    bool ReadEdit(QLineEdit* edit, double& value) const;

    void ShowRefusal(std::u16string_view text);
    // Closes with the platform's OK handling.
    void CloseWithOk() { QDialog::accept(); }

    bool initialised_ = false;
    bool modified_ = false;

  private:
    std::unique_ptr<wedm::ProfileAsRead> host_;
    RefusalHandler refusalHandler_;
    struct DoubleEntry {
        const char16_t* entry;
        double* value;
        QLineEdit* edit;
    };
    std::vector<DoubleEntry> doubleEntries_;
    QHBoxLayout* outer_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::map<QGridLayout*, int> rows_;
};

}  // namespace curves
