// state: home-ready
import QtQuick

// The home page set up and answering, with nothing to warn of: the live status line, the tiles
// and requests of every kind (a long answer folded, a question cut at the limit, markup as typed,
// a refusal, a call broken off).
HomeShot {}
