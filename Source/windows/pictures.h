#pragma once

// Registers the pictures built into the windows' library (":/pictures/NAME").
// A static library's resources are linked in only when something calls this.
void initPictures();
