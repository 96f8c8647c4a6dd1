// The sensor information dialog: a modeless dialog the main view creates hidden at start-up and keeps for the
// whole run. It lists the sensors that have just become active, raises the alarm the view's Sensor Information
// button flashes for, publishes each event to other programs, keeps the list in "Sensor.log" between runs and
// exports it as text.
#pragma once
#include "dvrinfo/SensorDlgRes.h"
#include "dvrinfo/SensorEvents.h"
#include "dvrinfo/SensorShared.h"
#include "framework/framework.h"
#include "link/FrameHeader.h"
#include "link/SiteEntry.h"

// What the dialog needs of the main view. Where a view has nothing to give, the default gives nothing.
class ISensorHost {
public:
    // The name of the current login (group or site), from which an export's default file name is made; empty
    // without one.
    virtual CString LoginName() { return CString(); }
    // Close (OK) ended the dialog: the alarm is seen, and the Sensor Information button shows its normal state.
    virtual void SensorDialogClosed() {}

protected:
    ~ISensorHost() = default;
};

// The collecting flag, the pending alarm mask and the rows live in the CSensorMonitor base; the view and the
// information panel read and write m_bCollecting and m_wPendingAlarmMask, and the panel reads m_bBeep.
class CSensorDlg : public CDialog, public CSensorMonitor {
public:
    enum { IDD = IDD_SENSOR };

    // The host, the main view, outlives the dialog; null: no view stands behind it.
    explicit CSensorDlg(CWnd* pParent = nullptr, ISensorHost* pHost = nullptr);
    ~CSensorDlg() override;

    // A site's sensor bits changed: lists and publishes the sensors that have just turned on. The site entry
    // still holds the bits of the frame before this one (the routing stores the new bits afterwards).
    void OnSensorEvent(const SiteEntry* pSite, const FrameHeader* pHeader);

    // All texts in the current language; nothing while the window does not exist.
    void SetTexts();

    // The text export to the path the operator chose (its extension becomes "log"); FALSE after message 8044.
    BOOL ExportTo(const CString& chosenPath);

    BOOL m_bBeep = FALSE;  // the Beep check box, read when Close is pressed and when Sensor.log is loaded
    CListCtrl m_list;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnClear();
    afx_msg void OnSave();
    afx_msg void OnDestroy();

    void LoadLog();
    void SaveLog();
    void OpenSharedMemory();
    void AppendListRow(const SensorRow& row, BOOL bSelect);

    CSensorSharedMemory m_memory;
    ISensorHost* m_pHost;
    DECLARE_MESSAGE_MAP()
};
