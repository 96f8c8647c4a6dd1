// The recorder information sheet: the user accounts page and the event log page, the buffers the control
// connection copies the recorder's replies into, and a wait cursor while a log walk runs.
#pragma once
#include <cstdint>

#include "dvrinfo/InfoRecords.h"
#include "framework/framework.h"

class CUserPage;
class CLogPage;

// The control connection of the site the sheet shows, as the pages need it: requests, and the site's name. The
// site's session may end while the sheet is open; the sheet's owner makes it and keeps it while the sheet runs.
class IInfoSocket {
public:
    // A request (command, parameter, body of length bytes) to the site; FALSE when the site has no connection
    // any more, and nothing is sent then. Its reply reaches the sheet through the view.
    virtual BOOL Send(uint16_t command, uint16_t parameter, const void* body, uint32_t length) = 0;
    // The site's name as its record holds it, for the caption and the export's file name.
    virtual CString SiteName() = 0;
    // The key (*key, *length bytes) that the user records are enciphered with on the way.
    virtual void GetUserKey(const uint8_t** key, int* length) = 0;

protected:
    ~IInfoSocket() = default;
};

class CInformationSheet : public CPropertySheetEx {
public:
    // pSocket: where the pages send, for as long as the sheet runs.
    CInformationSheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage, IInfoSocket* pSocket);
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
    // Where the pages send, as the constructor was given it.
    IInfoSocket* m_pSocket;

protected:
    afx_msg void OnCloseButton();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()
};
