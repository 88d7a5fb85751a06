#pragma once

#include <QPointer>

#include <cstdint>

class LinkFindForm;

// Sets up either search window: caption, layout, topics, result list,
// folder chooser and character set.
class clsLinkFindForm {
public:
    QPointer<LinkFindForm> FormLinkFind;
    // The character set of the labels, chosen from the language; 0 until then.
    int16_t FontCharset = 0;

    void InitiateForm();
    // 1 for English, 177 for Hebrew, 204 for Russian, 0 otherwise.
};
