#pragma once
// "外部工具": edits the list of external tools and table `tool`. Deleting takes
// effect at once; adding, reordering and edits wait for "应用" (or "确定").

#include <QDialog>

#include "JQ/workspace/external_tools.h"

class CAdoDatabase;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace jq {

class CDlgTool : public QDialog {
    Q_OBJECT

  public:
    // Works on the frame's list of tools.
    CDlgTool(CAdoDatabase& db, ToolList& tools, QWidget* parent = nullptr);

    void OnSelectionChange();
    void OnAdd();
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();
    void OnApply();
    void accept() override;

  private:
    void Swap(int first, int second);
    QLineEdit* Edit(const char* name);

    CAdoDatabase& db_;
    ToolList& tools_;
    // The list box's tools, row by row.
    ToolList entries_;
    QListWidget* list_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* command_ = nullptr;
    QLineEdit* arguments_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    bool adding_ = false;
    bool changed_ = false;
    // Filling the edits from a selection is no change.
    bool filling_ = false;
};

}  // namespace jq
