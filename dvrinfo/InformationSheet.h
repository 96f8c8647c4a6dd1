// The recorder information sheet: the user accounts page and the event log page, the buffers the control
// connection copies the recorder's replies into, and a wait cursor while a log walk runs.
#pragma once
#include <cstdint>

#include "dvrinfo/InfoRecords.h"
#include "framework/framework.h"

class CUserPage;
class CLogPage;

// The control connection of the site the sheet shows, as the pages need it: requests, and the site's name.
class IInfoSocket {
public:
    // FALSE when the site has no connection any more; nothing is sent then.
    virtual BOOL Send(uint16_t command, uint16_t parameter, const void* body, uint32_t length) = 0;
    virtual CString SiteName() = 0;
    // The key the user records travel under.
    virtual void GetUserKey(const uint8_t** key, int* length) = 0;

protected:
    ~IInfoSocket() = default;
};

class CInformationSheet : public CPropertySheetEx {
public:
    CInformationSheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage);
    ~CInformationSheet() override;

    BOOL OnInitDialog() override;

    BOOL m_bBusy = FALSE;
    CUserPage* m_pUserPage;
    CLogPage* m_pLogPage;
    LogBuffer m_logBuffer;
    UserRecord m_userRecords[USER_SLOTS];
    // The user list has arrived: until then the slots are unknown, and a new user could land on one in use.
    BOOL m_bUsersLoaded = FALSE;
    // A log page reply has come (with records or empty): before it, the log page has nothing to show yet.
    BOOL m_bLogAnswered = FALSE;
    // Where the pages send; set by the owner before the sheet runs.
    IInfoSocket* m_pSocket = nullptr;

protected:
    afx_msg void OnCloseButton();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()
};
