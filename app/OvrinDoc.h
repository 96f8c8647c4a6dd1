// The document of the single-document frame: it holds nothing; the view owns the program's state.
#pragma once

#include "framework/framework.h"

class COvrinDoc : public CDocument {
    DECLARE_DYNCREATE(COvrinDoc)
public:
    COvrinDoc() = default;
    ~COvrinDoc() override;
    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;

protected:
    DECLARE_MESSAGE_MAP()
};
