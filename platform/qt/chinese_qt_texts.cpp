/*
 * Tries each catalogue in two folders in order, installing the first copy that loads and then
 * moving on to the next catalogue. Translators are parented to the application, so installed ones
 * live as long as it does.
 */
#include "platform/qt/chinese_qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace wedm {

bool InstallChineseQtTexts(QCoreApplication& application) {
    const QString folders[] = {QCoreApplication::applicationDirPath(),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    bool installed = false;
    for (const char* catalogue : {"qtbase_zh_CN", "qt_zh_CN"}) {
        for (const QString& folder : folders) {
            auto* translator = new QTranslator(&application);
            if (translator->load(QString::fromLatin1(catalogue), folder)) {
                QCoreApplication::installTranslator(translator);
                installed = true;
                break;
            }
            // A translator that did not load is freed at once.
            delete translator;
        }
    }
    return installed;
}

}  // namespace wedm
