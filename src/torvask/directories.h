// Creation of the listed directories, level by level, before any entry is
// extracted.
#pragma once

// Makes every listed directory; returns only when all exist.
void create_directories();
