#pragma once
// The contract every generator export follows: a clean layer with the caller's origin and
// tolerance, the dialog run modally, the result moved to the origin and its size returned.

#include <QApplication>
#include <QWidget>
#include <cstdint>

#include "Curves/curves_module.h"

class CProfileHost;

#define CURVES_EXPORT extern "C" __attribute__((visibility("default")))

namespace curves {

template <typename Dialog>
int32_t RunCurveExport(double originX, double tolerance, double originY, CProfileHost* host) {
    // Dialogs need the host program's widget application.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return 0;
    }
    BeginCurveExport(originX, tolerance, originY);
    Dialog dialog(QApplication::activeWindow());
    dialog.SetHost(host);
    dialog.OnInitDialog();
    dialog.exec();
    return FinishCurveExport();
}

}  // namespace curves
