// The recorder's event log, one page of eight records at a time, walked over the recorder's ring of pages, and
// saved whole to a text file.
#pragma once
#include <cstdio>

#include "dvrinfo/InfoRecords.h"
#include "dvrinfo/InfoSheetRes.h"
#include "framework/framework.h"

class CInformationSheet;
class IInfoSocket;

// A bitmap button that writes its text on its picture's face, legibly.
class CTextBitmapButton : public CBitmapButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
};

class CLogPage : public CPropertyPageEx {
public:
    enum { IDD = IDD_LOG_PAGE };
    explicit CLogPage(CInformationSheet* pSheet);
    ~CLogPage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void SetTexts();
    void OnLogResponse(int nResult);
    BOOL PrepareSave();
    // FALSE when the export could not be written.
    BOOL WritePage();
    static int WrapLogPage(int page) { return ::WrapLogPage(page); }

    IInfoSocket* m_pSocket = nullptr;
    LogBuffer* m_pLogBuffer;
    CImageList m_imageList;
    int m_nState = LOG_LAST;
    FILE* m_pSaveFile = nullptr;
    CListCtrl m_list;
    CBitmapButton m_btnFirst, m_btnPrev, m_btnNext, m_btnLast;
    CTextBitmapButton m_btnSave;
    // The page last asked for: an empty reply means something else for the first request of a walk.
    int m_nRequested = -1;
    // Pages written to the export by the save that runs.
    int m_nSavedPages = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Apply(const LogStep& step);
    void RequestPage(int page);
    void ListPage();
    void CloseSaveFile();
    void Press(LogButton button);
    afx_msg void OnFirst();
    afx_msg void OnPrevious();
    afx_msg void OnNext();
    afx_msg void OnLast();
    afx_msg void OnSave();
    DECLARE_MESSAGE_MAP()

    CInformationSheet* m_pSheet;
    BOOL m_bListSetUp = FALSE;
};
