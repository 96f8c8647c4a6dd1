// The modal "File Information" dialog of Remote Playback: the first site's recordings as a tree of years, days
// and recordings; Select names the chosen one in the list's selected index, Update asks the recorder for a new
// list and closes.
#pragma once
#include <cstdint>

#include "framework/framework.h"
#include "recordings/FileTreeDlgRes.h"

// The control connection's remote file list as the dialog reads and writes it, and the two requests it sends.
// The connection may close while the dialog is open: the list then reads as empty and nothing is sent.
class IFileTreeSource {
public:
    // The records in the list, record i (0 to Count() - 1; 48 bytes, null outside), and the selected index
    // (-1 for none), which Select sets.
    virtual int32_t Count() = 0;
    virtual const uint8_t* Record(int32_t i) = 0;
    virtual int32_t Selected() = 0;
    virtual void SetSelected(int32_t i) = 0;
    // CMD_POLL, keeping the connection alive during a long fill; CMD_FILE_COUNT, the start of a new list.
    virtual void SendPoll() = 0;
    virtual void SendFileCount() = 0;

protected:
    ~IFileTreeSource() = default;
};

class CFileTreeDlg : public CDialog {
public:
    enum { IDD = IDD_FILE_TREE };

    CFileTreeDlg(CWnd* pParent, IFileTreeSource* pSource);

    CTreeCtrl m_tree;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnUpdate();
    afx_msg void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);

    void SetTexts();
    void FillTree();

    IFileTreeSource* m_pSource;
    DECLARE_MESSAGE_MAP()
};
