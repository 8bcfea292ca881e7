#pragma once

// The usage report at the end of a normal run: the session record, the settings, the account
// client and the connectivity checker of the run give the statistics reporter its inputs, and
// the counts it confirmed go back into the session record, which is saved.

void ReportUsageStatistics();
