// The Save Segment dialog: saves chosen channels and minutes of the open recording into a new, freshly signed
// recording file, from the local file or from the recorder, or copies the recorder's whole file (Save All). The
// writing is the recording writer's; the dialog chooses, starts, aborts and shows progress and outcome.
#pragma once
#include <cstdint>
#include <cstdio>

#include "controls/HexPairEdit.h"
#include "controls/SkinSlider.h"
#include "framework/framework.h"
#include "recordings/RecordWriter.h"
#include "recordings/SegmentPlan.h"

class CRecordIndex;

// What the dialog needs of the view and of the recording's site.
class ISaveSegmentHost {
public:
    virtual ~ISaveSegmentHost() = default;
    virtual const CRecordIndex* GetRecordIndex() = 0;
    virtual std::FILE* GetRecordFile() = 0;       // the local source; null for a remote one
    virtual std::FILE** GetOutputFileSlot() = 0;  // the view's output-file field
    virtual bool IsLocalPlayback() = 0;
    virtual uint16_t GetAvailableMask() = 0;
    // The open recording's directory (with its backslash), name and extension; the default output name.
    virtual CString GetDirectory() = 0;
    virtual CString GetFileName() = 0;
    virtual CString GetExtension() = 0;
    // Sets the connection's busy flag and sends CMD_FILE_DATA with the 12-byte request; false without one.
    virtual bool SendFileDataRequest(const uint8_t body[12]) = 0;
    virtual void ClearBusy() = 0;
};

class CSaveSegmentDlg : public CDialog, public IRecordWriterHost {
public:
    CSaveSegmentDlg(CWnd* pParent, ISaveSegmentHost* pHost);
    ~CSaveSegmentDlg() override;

    void SetTexts();
    // The network step of a remote save: null starts it; otherwise a CMD_FILE_DATA reply ({u32 offset,
    // u32 length, u32 entry number} and the data, its length already checked against what arrived).
    void OnDownloadData(const uint8_t* pReply);
    void ComputeSegmentSize(int nStartMinute, int nEndMinute);
    BOOL CheckKeyCode();

    uint32_t m_nOldControls = 0, m_nControls = 0;
    uint16_t m_wChannels = 0;
    CButton* m_pChannelButtons[16] = {};
    int m_nFirstMinute = 0, m_nLastMinute = 0;
    int m_nStartIndex = 0, m_nEndIndex = 0;
    uint32_t m_nSegmentSize = 0;

    CString m_strTotalTime;
    int m_nStartMinute = 0, m_nEndMinute = 0;
    CString m_strSize;
    CString m_strKeyCode;
    CString m_strFileName;
    CString m_strStatus;
    BOOL m_bSaveAll = FALSE;
    CHexPairEdit m_keyCodeEdit;
    CSkinProgress m_progress;

    CRecordWriter m_writer;
    HANDLE m_hMutex = nullptr;

    // IRecordWriterHost
    void ShowAlreadyDownloaded() override;
    SaveAnswer AskContinueDownload() override;
    bool AskOverwrite() override;
    void SetPercent(int percent) override;
    void SetStatus(SaveStatus status) override;
    void PumpOneMessage() override;
    void LockStep() override;
    void UnlockStep() override;
    void EndSave(CRecordWriter& writer) override;
    std::FILE** OutputFileSlot() override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnChannel(UINT nID);
    afx_msg void OnStartMinuteKillFocus();
    afx_msg void OnEndMinuteKillFocus();
    afx_msg void OnBrowse();
    afx_msg void OnSaveAll();
    afx_msg void OnDestroy();

    void SetControls(uint32_t nMask);
    void ShowData();
    void ShowSize(uint32_t nSize);
    uint32_t IdleMask() const;
    bool IsRemote();
    bool SendFrameRequest(uint32_t offset, uint32_t length, uint32_t entry) override;
    int ReadMinute(UINT nID, int fallback);
    // OpenOutputFile, with "Fail to create the file!" when the file could not be made (not when the operator
    // declined).
    bool OpenOutput();

    ISaveSegmentHost* m_pHost;
    const CRecordIndex* m_pSaveSource = nullptr;  // the index a remote save started from
    bool m_bDeclined = false;                     // the operator said no to writing the output
    CButton m_channelButtons[16];
    DECLARE_MESSAGE_MAP()
};
