/*
 * Shows the source's recordings as a tree and hands the chosen record index back to the source.
 * FillTree stores the index in each leaf's item data, and OnOK reads it from there, also after a
 * double click on an item without children. Update sends its request and closes the dialog as
 * cancelled, so no selection is written.
 */
#include "recordings/FileTreeDlg.h"

#include <vector>

#include "config/LangString.h"
#include "recordings/FileTreeModel.h"

namespace {
constexpr uint32_t kRecordBytes = 48;
constexpr int32_t kPollEvery = 4096;  // records inserted between two keep-alive polls
// Marks year and day items. Record indexes are non-negative 32-bit values, so none of them equals
// it.
constexpr DWORD_PTR kNoRecord = (DWORD_PTR)-1;
}  // namespace

BEGIN_MESSAGE_MAP(CFileTreeDlg, CDialog)
    ON_BN_CLICKED(IDC_FILE_TREE_UPDATE, OnUpdate)
    ON_NOTIFY(NM_DBLCLK, IDC_FILE_TREE, OnDblClk)
END_MESSAGE_MAP()

CFileTreeDlg::CFileTreeDlg(CWnd* pParent, IFileTreeSource* pSource)
    : CDialog(IDD_FILE_TREE, pParent), m_pSource(pSource)
{
}

void CFileTreeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FILE_TREE, m_tree);
}

BOOL CFileTreeDlg::OnInitDialog()
{
    // The base call comes first because its data exchange binds m_tree, which FillTree needs.
    CDialog::OnInitDialog();
    SetTexts();
    FillTree();
    return TRUE;
}

void CFileTreeDlg::SetTexts()
{
    SetWindowText(LoadLangString(7222));
    SetDlgItemText(IDOK, LoadLangString(9013));
    SetDlgItemText(IDCANCEL, LoadLangString(9001));
    SetDlgItemText(IDC_FILE_TREE_UPDATE, LoadLangString(9012));
}

void CFileTreeDlg::FillTree()
{
    m_tree.DeleteAllItems();
    if (!m_pSource)
        return;
    const int32_t count = m_pSource->Count();
    // The records lie one after another in the list's one array.
    const uint8_t* records = count > 0 ? m_pSource->Record(0) : nullptr;
    const std::vector<FileTreeNode> nodes = BuildFileTree(records, count, kRecordBytes);
    const int32_t initial = FileTreeInitialRecord(count, m_pSource->Selected());
    std::vector<HTREEITEM> items(nodes.size(), nullptr);
    HTREEITEM selected = nullptr;
    for (size_t k = 0; k < nodes.size(); ++k) {
        const FileTreeNode& n = nodes[k];
        // BuildFileTree puts a parent before its children, so the parent's handle is already in
        // items.
        HTREEITEM parent = n.parent >= 0 ? items[size_t(n.parent)] : TVI_ROOT;
        items[k] = m_tree.InsertItem(n.text.c_str(), parent, TVI_LAST);
        m_tree.SetItemData(items[k], n.kind == FileTreeNode::LEAF ? DWORD_PTR(n.record) : kNoRecord);
        if (n.kind != FileTreeNode::LEAF)
            continue;
        if (n.record == initial)
            selected = items[k];
        // Record 0 polls too: 10000 records send three polls, at 0, 4096 and 8192.
        if (n.record % kPollEvery == 0)
            m_pSource->SendPoll();
    }
    if (selected) {
        m_tree.SelectItem(selected);
        m_tree.EnsureVisible(selected);
    }
}

void CFileTreeDlg::OnOK()
{
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item || !m_pSource)
        return;
    const DWORD_PTR data = m_tree.GetItemData(item);
    // The count is asked again because the list may have shrunk since the tree was filled; an
    // index past its end is not passed on.
    if (data == kNoRecord || (int64_t)data >= m_pSource->Count())
        return;  // a year or day: the dialog stays open
    m_pSource->SetSelected(int32_t(data));
    EndDialog(IDOK);
}

void CFileTreeDlg::OnUpdate()
{
    if (m_pSource)
        m_pSource->SendFileCount();
    EndDialog(IDCANCEL);
}

void CFileTreeDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM item = m_tree.GetSelectedItem();
    // Years and days expand and collapse by the tree's own handling.
    if (item && !m_tree.ItemHasChildren(item))
        OnOK();
}
