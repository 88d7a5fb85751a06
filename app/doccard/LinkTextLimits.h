#pragma once

// How many characters the link's text columns hold; 0 where the database
// gives no limit (or could not be asked).
struct LinkTextLimits {
    int name = 0;
    int path = 0;
    int note = 0;
};

// Read from the columns of the links table in the database in use.
LinkTextLimits ReadLinkTextLimits();
