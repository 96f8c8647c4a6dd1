// CObject with run-time classes (enough for the document template's dynamic creation), and CObList.
#pragma once

#include <windows.h>

class CObject;
class CArchive;

// Describes one class at run time. There is one record per class, held in a static, so records are
// compared by address.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    // Null for classes made with IMPLEMENT_DYNAMIC, so CreateObject returns null for them.
    CObject* (*m_pfnCreateObject)();
    // A function, so that the base's record is built on demand, whatever order the source files
    // are initialised in.
    CRuntimeClass* (*m_pfnGetBaseClass)();

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    BOOL IsDerivedFrom(const CRuntimeClass* pBase) const;
    // Only classes declared with IMPLEMENT_DYNAMIC/DYNCREATE are found.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
};

// Has no data; its constructor does the work, adding the record to the list behind FromName.
struct CRuntimeClassRegistrar {
    explicit CRuntimeClassRegistrar(CRuntimeClass* p);
};

// Takes the class by its written name; for an object's real class call GetRuntimeClass.
#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// Leaves the access at public, so members declared after it are public until the next specifier.
#define DECLARE_DYNAMIC(class_name)       \
public:                                   \
    static CRuntimeClass* GetThisClass(); \
    CRuntimeClass* GetRuntimeClass() const override;

// CreateObject uses new class_name, so the class needs a constructor without arguments.
#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

// The static registrar at the end runs during start-up, and asking for the record there also
// builds it. Use it once per class, in a .cpp file.
#define FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                                 \
    CRuntimeClass* class_name::GetThisClass()                                                          \
    {                                                                                                  \
        static CRuntimeClass rc = {#class_name, (int)sizeof(class_name), pfnNew,                       \
                                   []() -> CRuntimeClass* { return RUNTIME_CLASS(base_class_name); }}; \
        return &rc;                                                                                    \
    }                                                                                                  \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }           \
    static CRuntimeClassRegistrar fw_registrar_##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)           \
    CObject* class_name::CreateObject() { return new class_name; } \
    FW_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)

class CObject {
public:
    virtual ~CObject() = default;
    static CRuntimeClass* GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    // The virtual call fetches the real class's record. A class without the DECLARE macros reports
    // its nearest base that has one.
    BOOL IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }
    virtual void Serialize(CArchive& ar);

protected:
    CObject() = default;
};

// Opaque to callers: the list casts it to and from Node*. Null means no element, and a position is
// invalid once its node is removed.
struct FwPosition;
typedef FwPosition* POSITION;

// A doubly linked list of CObject pointers; it never owns them.
class CObList : public CObject {
public:
    explicit CObList(INT_PTR nBlockSize = 10);
    ~CObList() override;
    // Copying is off because two lists would share nodes and both would delete them.
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // Returns a reference, so the stored pointer can be replaced in place; the const form returns
    // a copy.
    CObject*& GetHead();
    CObject* GetHead() const;
    CObject*& GetTail();
    CObject* GetTail() const;
    CObject* RemoveHead();
    CObject* RemoveTail();
    POSITION AddHead(CObject* p);
    POSITION AddTail(CObject* p);
    void RemoveAll();

    // Null for an empty list, so a loop running while pos is set does nothing.
    POSITION GetHeadPosition() const { return (POSITION)m_pHead; }
    POSITION GetTailPosition() const { return (POSITION)m_pTail; }
    CObject*& GetNext(POSITION& pos);
    CObject* GetNext(POSITION& pos) const;
    CObject*& GetPrev(POSITION& pos);
    CObject* GetPrev(POSITION& pos) const;
    CObject*& GetAt(POSITION pos);
    CObject* GetAt(POSITION pos) const;
    void SetAt(POSITION pos, CObject* p);
    void RemoveAt(POSITION pos);
    POSITION InsertBefore(POSITION pos, CObject* p);
    POSITION InsertAfter(POSITION pos, CObject* p);
    POSITION Find(CObject* p, POSITION startAfter = nullptr) const;
    POSITION FindIndex(INT_PTR nIndex) const;

private:
    // The ends have a null pNext or pPrev.
    struct Node {
        Node* pNext;
        Node* pPrev;
        CObject* data;
    };
    // Head and tail are both null exactly when the count is 0.
    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    INT_PTR m_nCount = 0;
};
