#pragma once

#include <QIcon>

// The program's own icon, every size the resources hold.
QIcon ProgramIcon();
