#pragma once

#include "BatchPlan.h"

// The number of threads a batch converts with when the command line names none, for a machine
// of `cores` cores. Files written into one folder queue for that folder's lock: small pictures
// gain nothing beyond about three threads and lose from more, large ones gain up to one
// thread per core (bench/batch_bench prints the curve). So: three threads, and one more for
// every 24 KiB of BMP that a file of the batch makes, judged from the headers of its first
// few inputs, at most one per core.
unsigned DefaultThreads(const BatchPlan& plan, unsigned cores);
