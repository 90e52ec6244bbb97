#pragma once
// "添加记录": stores the job the main program handed over and says so; closes itself
// 900 ms after a success, stays open after a failure.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string_view>

#include "Fendra/add_record.h"

class QLabel;

namespace fendra {

class CDlgAdd : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kIdd = 129;
    static constexpr int kIdcText = 1000;
    static constexpr int kCloseDelay = 900;

    // confirm: null asks the operator with a message box.
    CDlgAdd(FeeStore& store, uint32_t sequence, std::function<bool()> confirm = {},
            QWidget* parent = nullptr, std::string_view mappingName = wedm::fee::kFeeMappingName);

    AddOutcome outcome = AddOutcome::kFailed;

  private:
    QLabel* text_ = nullptr;
};

}  // namespace fendra
