/*
 * Gives the framework the document class it requires, with nothing to save or load.
 */
#include "app/OvrinDoc.h"

IMPLEMENT_DYNCREATE(COvrinDoc, CDocument)

BEGIN_MESSAGE_MAP(COvrinDoc, CDocument)
END_MESSAGE_MAP()

COvrinDoc::~COvrinDoc() = default;

void COvrinDoc::Serialize(CArchive&) {}

BOOL COvrinDoc::OnNewDocument() { return CDocument::OnNewDocument(); }
