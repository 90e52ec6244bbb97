#pragma once
// The sprocket dialog: chain pitch, roller diameter, teeth and the tooth gaps to draw. Its
// confirmation builds the sprocket into the library's preview layer.

#include <QDialog>
#include <QString>
#include <functional>
#include <string_view>

#include "Chain/sprocket.h"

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

    void SetHost(CProfileHost* host) { host_ = host; }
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
    CProfileHost* host_ = nullptr;
    bool initialised_ = false;
    bool modified_ = false;
    RefusalHandler refusalHandler_;
    QLineEdit* pitchEdit_;
    QLineEdit* rollerEdit_;
    QLineEdit* teethEdit_;
    QLineEdit* gapsEdit_;
};

}  // namespace chain
