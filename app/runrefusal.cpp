/*
 * Turns the state of the work under way into a refusal text, where an empty string means the
 * request may go ahead. Wider scopes call Words again with a narrower one, so each text is written
 * once and the first scope that refuses supplies it.
 */
#include "app/runrefusal.h"

bool CRunRefusal::Counting(const SNow &now)
{
    // A recompute refuses even while a sync is applied; a batch or a measurement lets the sync
    // through.
    return now.ready && !now.selecting
           && (now.recomputing || (!now.sync && (now.batch || now.measuring)));
}

QString CRunRefusal::Words(EScope scope, const SNow &now, const QString &doing)
{
    switch (scope) {
    case EScope::Batch:
        return now.batch ? tr("A batch is running: end it before %1.").arg(doing) : QString();
    case EScope::Recompute:
        // Its box is modal, but the device's commands and syncs come through.
        return now.recomputing ? tr("The measurement is being counted again: wait until it ends "
                                    "or cancel it before %1.")
                                     .arg(doing)
                               : QString();
    case EScope::Running:
        if (now.batch)
            return Words(EScope::Batch, now, doing);
        if (now.recomputing)
            return Words(EScope::Recompute, now, doing);
        return now.measuring ? tr("A measurement is running: stop it before %1.").arg(doing)
                             : QString();
    case EScope::Counting:
        // Counting is true only with a batch, a recompute or a measurement under way, so Running
        // then has words to give.
        return Counting(now) ? Words(EScope::Running, now, doing) : QString();
    case EScope::Device:
        return now.sync ? QString() : Words(EScope::Counting, now, doing);
    case EScope::Partial:
        return now.partial ? tr("The results on show are partial: their recompute was "
                                "cancelled. Refresh to count the whole measurement before %1.")
                                 .arg(doing)
                           : QString();
    // Work still running is named before partial results.
    case EScope::Unwhole: {
        const QString running = Words(EScope::Running, now, doing);
        return running.isEmpty() ? Words(EScope::Partial, now, doing) : running;
    }
    }
    return QString();
}
