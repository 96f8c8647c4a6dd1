// The print-contents dialog of Image Print: title, subject, five memo lines, the selected channel or all current
// channels, and Enlarge. It remembers its choices in the profile and hands them to its host, the view, as the
// print parameters when Print or Preview closes it.
#pragma once

#include "display/PrintLayout.h"
#include "display/VideoBoardHost.h"
#include "framework/framework.h"

class CPrintContentsDlg : public CDialog {
public:
    // The host takes the choices when Print or Preview closes the dialog; it outlives the dialog.
    CPrintContentsDlg(CWnd* pParent, IPrintContentsHost* pHost);

    BOOL m_bPreview;
    CString m_strTitle;
    CString m_strSubject;
    CEdit m_editMemo;
    int m_nSelectedChannelRadio;
    CButton m_btnSelectedChannel;
    int m_nCurrentChannelsRadio;
    CButton m_btnCurrentChannels;
    BOOL m_bEnlarge;
    CButton m_btnEnlarge;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSelectedChannel();
    afx_msg void OnCurrentChannels();
    afx_msg void OnPreview();
    DECLARE_MESSAGE_MAP()

private:
    void SetTexts();
    // The radios and Enlarge as the members say, with the enables of state.
    void ApplyChoices(const PrintChoiceState& state);
    void OnChoiceClicked(bool current);
    IPrintContentsHost* m_pHost;
    PrintChoiceState m_choices = {};
};
