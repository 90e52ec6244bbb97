#include "Vostel/ui/vostel_app.h"

#include <QApplication>

#include "Vostel/iso_settings.h"
#include "Vostel/ui/link_pages.h"
#include "Vostel/ui/message_box.h"

namespace vostel {

std::unique_ptr<VostelProgram> StartVostel(const QStringList& arguments, LinkServices services) {
    if (arguments.size() < 2)
        return nullptr;
    const wedm::handoff::Parameter parameter =
        wedm::handoff::ParseParameter(arguments[1].toStdU16String());
    if (parameter.source == wedm::handoff::Source::kInvalid)
        return nullptr;
    QApplication::setWindowIcon(LinkIcon());
    auto program = std::make_unique<VostelProgram>();
    program->secondInstance = !program->lock.TryAcquire("VOSTEL_ALREADY_RUN_2013");
    services.otherInstance = program->secondInstance;
    if (!services.notifier) {
        program->notifier = std::make_unique<VostelNotifier>();
        services.notifier = program->notifier.get();
    }
    wedm::Notifier& notifier = *services.notifier;
    program->presets = std::make_unique<LinkPresets>(program->database);
    program->dialog = std::make_unique<CVostelDlg>(std::move(services), *program->presets);
    // Without the presets table the dialog opens without pages and code; with the table
    // emptied the pages start from the built-in settings.
    const bool presetsRead = program->presets->OpenLinkDatabase() != 0;
    if (presetsRead || program->presets->TableEmpty()) {
        // Before the code is read: the ISO markers decide which records the list gets.
        ApplyIsoSettings(ReadIsoSettings(program->database), program->dialog->CodeList());
        program->dialog->Initialise(parameter);
        if (!presetsRead)
            notifier.Show(kNoPresetsText, wedm::kMbIconInformation);
    }
    return program;
}

}  // namespace vostel
