// The view's long-lived objects whose headers cannot meet the channel panes' in one file (both name the decoder
// kinds at global scope): made and deleted here.
#pragma once

class CSensorDlg;
class CWnd;

// The modeless sensor dialog, created hidden from its template with the view as parent; it reads Sensor.log.
CSensorDlg* CreateSensorDialog(CWnd* parent);
// Deleting it writes Sensor.log and releases the shared ring.
void DeleteSensorDialog(CSensorDlg* dialog);
