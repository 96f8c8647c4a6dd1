/*
 * Keeps the run-time class records and implements the pointer list. Records register themselves at
 * start-up in one shared vector, which FromName searches, while IsDerivedFrom climbs from record
 * to record through the base functions. The list hands out node addresses as POSITION values, and
 * its insert and remove methods keep the head, the tail and the count in step.
 */
#include "framework/Object.h"

#include <cstring>
#include <vector>

static std::vector<CRuntimeClass*>& RuntimeClasses()
{
    // A local static, because registrars in other source files may run before this file's own
    // statics are set up.
    static std::vector<CRuntimeClass*> list;
    return list;
}

CRuntimeClassRegistrar::CRuntimeClassRegistrar(CRuntimeClass* p) { RuntimeClasses().push_back(p); }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBase) const
{
    // A class counts as derived from itself. The climb ends at CObject, whose base function is
    // null.
    for (const CRuntimeClass* p = this; p; p = p->m_pfnGetBaseClass ? p->m_pfnGetBaseClass() : nullptr)
        if (p == pBase)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    // Compares with case, and the first record registered under a name wins.
    for (CRuntimeClass* p : RuntimeClasses())
        if (std::strcmp(p->m_lpszClassName, lpszClassName) == 0)
            return p;
    return nullptr;
}

CRuntimeClass* CObject::GetThisClass()
{
    // Written by hand and without a registrar, so FromName does not find CObject.
    static CRuntimeClass rc = {"CObject", (int)sizeof(CObject), nullptr, nullptr};
    return &rc;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return GetThisClass(); }

void CObject::Serialize(CArchive&) {}

CObList::CObList(INT_PTR) {}

CObList::~CObList() { RemoveAll(); }

// The list must not be empty here or in the other head and tail accessors; the node is read
// without a test.
CObject*& CObList::GetHead() { return m_pHead->data; }
CObject* CObList::GetHead() const { return m_pHead->data; }
CObject*& CObList::GetTail() { return m_pTail->data; }
CObject* CObList::GetTail() const { return m_pTail->data; }

CObject* CObList::RemoveHead()
{
    // Taken out first, because RemoveAt deletes the node.
    CObject* p = m_pHead->data;
    RemoveAt((POSITION)m_pHead);
    return p;
}

CObject* CObList::RemoveTail()
{
    CObject* p = m_pTail->data;
    RemoveAt((POSITION)m_pTail);
    return p;
}

POSITION CObList::AddHead(CObject* p)
{
    // The braces fill pNext, pPrev and data in that order. In an empty list the new node becomes
    // the tail as well.
    Node* n = new Node{m_pHead, nullptr, p};
    if (m_pHead)
        m_pHead->pPrev = n;
    else
        m_pTail = n;
    m_pHead = n;
    ++m_nCount;
    return (POSITION)n;
}

POSITION CObList::AddTail(CObject* p)
{
    Node* n = new Node{nullptr, m_pTail, p};
    if (m_pTail)
        m_pTail->pNext = n;
    else
        m_pHead = n;
    m_pTail = n;
    ++m_nCount;
    return (POSITION)n;
}

void CObList::RemoveAll()
{
    Node* n = m_pHead;
    while (n) {
        // Read before the delete, after which the node is gone. The objects themselves are left
        // alone.
        Node* next = n->pNext;
        delete n;
        n = next;
    }
    m_pHead = m_pTail = nullptr;
    m_nCount = 0;
}

CObject*& CObList::GetNext(POSITION& pos)
{
    Node* n = (Node*)pos;
    // pos moves on before the data is returned and becomes null after the last node. A caller
    // keeping the old pos may therefore remove that element and go on.
    pos = (POSITION)n->pNext;
    return n->data;
}
CObject* CObList::GetNext(POSITION& pos) const
{
    Node* n = (Node*)pos;
    pos = (POSITION)n->pNext;
    return n->data;
}
CObject*& CObList::GetPrev(POSITION& pos)
{
    Node* n = (Node*)pos;
    pos = (POSITION)n->pPrev;
    return n->data;
}
CObject* CObList::GetPrev(POSITION& pos) const
{
    Node* n = (Node*)pos;
    pos = (POSITION)n->pPrev;
    return n->data;
}
CObject*& CObList::GetAt(POSITION pos) { return ((Node*)pos)->data; }
CObject* CObList::GetAt(POSITION pos) const { return ((Node*)pos)->data; }
void CObList::SetAt(POSITION pos, CObject* p) { ((Node*)pos)->data = p; }

void CObList::RemoveAt(POSITION pos)
{
    Node* n = (Node*)pos;
    // A missing neighbour means the node was at that end, so the head or tail moves instead;
    // removing the only node makes both null.
    if (n->pPrev)
        n->pPrev->pNext = n->pNext;
    else
        m_pHead = n->pNext;
    if (n->pNext)
        n->pNext->pPrev = n->pPrev;
    else
        m_pTail = n->pPrev;
    delete n;
    --m_nCount;
}

POSITION CObList::InsertBefore(POSITION pos, CObject* p)
{
    // With no position the new element goes to the front; InsertAfter puts it at the back.
    if (!pos)
        return AddHead(p);
    Node* at = (Node*)pos;
    Node* n = new Node{at, at->pPrev, p};
    if (at->pPrev)
        at->pPrev->pNext = n;
    else
        m_pHead = n;
    at->pPrev = n;
    ++m_nCount;
    return (POSITION)n;
}

POSITION CObList::InsertAfter(POSITION pos, CObject* p)
{
    if (!pos)
        return AddTail(p);
    Node* at = (Node*)pos;
    Node* n = new Node{at->pNext, at, p};
    if (at->pNext)
        at->pNext->pPrev = n;
    else
        m_pTail = n;
    at->pNext = n;
    ++m_nCount;
    return (POSITION)n;
}

POSITION CObList::Find(CObject* p, POSITION startAfter) const
{
    // The search starts behind startAfter, so passing the last hit finds the next duplicate.
    Node* n = startAfter ? ((Node*)startAfter)->pNext : m_pHead;
    for (; n; n = n->pNext)
        if (n->data == p)
            return (POSITION)n;
    return nullptr;
}

POSITION CObList::FindIndex(INT_PTR nIndex) const
{
    // With 3 elements, index 2 takes two steps from the head and index 3 gives null.
    if (nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    Node* n = m_pHead;
    while (nIndex-- > 0)
        n = n->pNext;
    return (POSITION)n;
}
