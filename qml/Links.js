// SPDX-License-Identifier: GPL-3.0-or-later
// The product's own web pages, each written once.
.pragma library

const projectSite = "https://morvane.app"
const issueTracker = "https://morvane.app/issues"
const releasesPage = "https://morvane.app/releases"
