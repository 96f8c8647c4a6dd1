/*
 * Creates the sensor dialog's object and window, giving null when the window fails, and deletes
 * it.
 */
#include "app/ViewObjects.h"

#include "dvrinfo/SensorDlg.h"

CSensorDlg* CreateSensorDialog(CWnd* parent) {
    auto* dialog = new CSensorDlg(parent);
    if (!dialog->Create(CSensorDlg::IDD, parent)) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

void DeleteSensorDialog(CSensorDlg* dialog) { delete dialog; }
