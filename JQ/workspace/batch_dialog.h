#pragma once
// The batch conversion dialog: the drawing files of a source folder by type, the files chosen
// for conversion, the target type and folder; it converts the chosen files or all of them with
// a progress bar and a stop button, and ends with a message that counts what was converted and
// what failed.

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

#include "wedm/notifier.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace jq {

class CDlgBat : public QDialog {
  public:
    // Control ids, also the object names of the controls.
    static constexpr int kIdSourceType = 1182;
    static constexpr int kIdTargetType = 1183;
    static constexpr int kIdSourceList = 1184;
    static constexpr int kIdConvertList = 1185;
    static constexpr int kIdAdd = 1186;
    static constexpr int kIdRemove = 1187;
    static constexpr int kIdConvertAll = 1188;
    static constexpr int kIdOverwrite = 1189;
    static constexpr int kIdSourceFolder = 1190;
    static constexpr int kIdTargetFolder = 1191;
    static constexpr int kIdProgress = 1194;

    CDlgBat(const QString& sourceFolder, wedm::Notifier& notifier, QWidget* parent = nullptr);

    void FillSourceList(const QString& folder);
    void OnSelchangeSourceType();
    void OnAddFiles();
    void OnRemoveFiles();
    // 1 ready to convert, 0 refused (the dialog stays open).
    int CheckSettings();
    // "转换": the files of the convert list.
    void OnOK();
    // "全部转换": every file of the source list.
    void OnConvertAll();

  private:
    void Convert(const std::vector<std::u16string>& names);
    void SetRunning(bool running);
    void SortSourceList();

    wedm::Notifier& notifier_;
    QComboBox* sourceType_;
    QComboBox* targetType_;
    QListWidget* sourceList_;
    QListWidget* convertList_;
    QLineEdit* sourceFolderEdit_;
    QLineEdit* targetFolderEdit_;
    QCheckBox* overwrite_;
    QProgressBar* progress_;
    QPushButton* stop_;
    std::vector<QWidget*> controls_;
    bool stopRequested_ = false;
    // Taken when a conversion starts.
    std::u16string sourceFolder_;
    std::u16string targetFolder_;
    std::u16string targetExtension_;
};

}  // namespace jq
