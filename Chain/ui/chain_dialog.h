#pragma once
// The sprocket dialog: chain pitch, roller diameter, teeth and the tooth gaps to draw. Its
// confirmation builds the sprocket into the library's preview layer.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string_view>

#include "Chain/sprocket.h"
#include "wedm/profile_as_read.h"

class CProfileHost;
class QGridLayout;
class QLineEdit;

namespace chain {

class CDChain : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 4000;
    static constexpr int kIdcPitch = 4002;
    static constexpr int kIdcRoller = 4004;
    static constexpr int kIdcTeeth = 4008;
    static constexpr int kIdcGaps = 4009;

    using RefusalHandler = std::function<void(const QString&)>;

    explicit CDChain(QWidget* parent = nullptr);

    // The dialog's values are written back only where it changed them: another run of the
    // program may store its own meanwhile.
    void SetHost(CProfileHost* host) { host_ = std::make_unique<wedm::ProfileAsRead>(host); }
    // Reads the profile and fills the edits; the export calls it before the dialog runs.
    void OnInitDialog();
    // Builds the sprocket and closes, or refuses and stays open.
    void OnOK();
    void accept() override { OnOK(); }

    // Messages go here; by default to the message box.
    void SetRefusalHandler(RefusalHandler handler) { refusalHandler_ = std::move(handler); }

    QLineEdit* Edit(int id) const;
    const SprocketParameters& Parameters() const { return parameters_; }
    bool Modified() const { return modified_; }

  private:
    QLineEdit* AddEdit(QGridLayout* grid, int id, const QString& label);
    void OnTeethChange();
    void OnGapsChange();
    void OnLengthChange(QLineEdit* edit, double& value);
    void ShowMessage(std::u16string_view text);

    SprocketParameters parameters_;
    wedm::ProfileAsRead* Host() const {
        return host_ && host_->Profile() != nullptr ? host_.get() : nullptr;
    }

    std::unique_ptr<wedm::ProfileAsRead> host_;
    bool initialised_ = false;
    bool modified_ = false;
    RefusalHandler refusalHandler_;
    QLineEdit* pitchEdit_;
    QLineEdit* rollerEdit_;
    QLineEdit* teethEdit_;
    QLineEdit* gapsEdit_;
};

}  // namespace chain
