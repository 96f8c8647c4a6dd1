// The key-code edit (XX-XX-XX): types over what is there, writes the dashes itself, refuses everything else.
#pragma once

#include "framework/framework.h"

class CHexPairEdit : public CEdit {
public:
    CHexPairEdit() = default;
    ~CHexPairEdit() override = default;

    // Every character typed goes through here; the edit's own character handling never runs.
    void OnChar(UINT ch, UINT repeat, UINT flags);

protected:
    DECLARE_MESSAGE_MAP()
};
