// The channel configuration dialog: the compression level and frame rate of the recorder channel shown in the
// view's selected pane, edited on the block its control connection received and sent back whole on OK.
#pragma once
#include <cstdint>

#include "dvrinfo/ChannelConfig.h"
#include "dvrinfo/ChannelConfigDlgRes.h"
#include "framework/framework.h"

class CControlSocket;
class CLinkView;

class CChannelConfigDlg : public CDialog {
public:
    enum { IDD = IDD_CHANNEL_CONFIG };

    explicit CChannelConfigDlg(CWnd* pParent = nullptr);

    // The control connection and recorder channel of the view's selected pane; FALSE when no pane is selected
    // or its site has no connection.
    static BOOL FindSelectedChannel(const CLinkView* pView, CControlSocket** ppSocket, uint16_t* pChannel);

    void SetTexts();

    CControlSocket* m_pSocket = nullptr;
    uint16_t m_wChannel = 0;
    int m_nCurrentRow = -1;
    CComboBox m_comboLevel;
    CString m_strTitle;
    CComboBox m_comboRate;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnReset();

    ChannelConfigChoices m_choices{};
    DECLARE_MESSAGE_MAP()
};
