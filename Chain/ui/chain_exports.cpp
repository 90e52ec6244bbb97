// The library's two exports: DChain runs the sprocket dialog, CopyCurveResult hands over what
// it built.

#include <QApplication>
#include <cstdint>

#include "Chain/chain_module.h"
#include "Chain/ui/chain_dialog.h"

class CProfileHost;

#define CHAIN_EXPORT extern "C" __attribute__((visibility("default")))

CHAIN_EXPORT int32_t DChain(int32_t /*code*/, double originX, double tolerance, double originY,
                            CProfileHost* host) {
    // The dialog needs the host program's widget application.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return 0;
    }
    chain::BeginChainExport(originX, tolerance, originY);
    chain::CDChain dialog(QApplication::activeWindow());
    dialog.SetHost(host);
    dialog.OnInitDialog();
    dialog.exec();
    return chain::FinishChainExport();
}

// The caller allocates the size DChain returned plus at least 4 bytes.
CHAIN_EXPORT int32_t CopyCurveResult(uint8_t* buffer, CProfileHost* /*host*/) {
    return chain::CopyChainResult(buffer);
}
