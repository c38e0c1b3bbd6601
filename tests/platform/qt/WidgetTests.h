// The Qt Test suites of the platform's widgets, run by one program.
#pragma once

int RunGaugeTests(int argc, char** argv);
int RunUpDownTests(int argc, char** argv);
int RunErrorDisplayTests(int argc, char** argv);
int RunPushButtonTests(int argc, char** argv);
int RunScreenPlacementTests(int argc, char** argv);
